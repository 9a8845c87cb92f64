// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookandfeel/CaptionButton.h"

namespace orvane
{
// Leaves the area untouched at rest; otherwise fills a white pill with fully round ends, twice as
// opaque while pressed as on hover.
void CaptionButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    if (!highlighted && !down)
        return;
    const auto pill = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (juce::Colours::white.withAlpha (down ? 0.12f : 0.06f));
    g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);
}
} // namespace orvane
