// SPDX-License-Identifier: GPL-3.0-or-later
#include "DotsButton.h"

#include <algorithm>

namespace orvane
{

// Paints a pill and three dots whose size follows the button's height. The pressed shade is tested
// before the hover shade, as a pressed button is usually hovered too.
void DotsButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    constexpr float kDotRadiusPerHeight = 0.085f;
    constexpr float kMinDotRadius = 1.0f;
    constexpr float kDotSpacing = 3.4f;

    auto fill = fillColour;

    if (down)
        fill = fill.darker (0.25f);
    else if (highlighted)
        fill = fill.brighter (0.15f);

    // One pixel is left free around the body so that the outline, centred on its edge, is not cut
    // off.
    const juce::Rectangle<float> body (1.0f, 1.0f, std::max (0.0f, (float) getWidth() - 2.0f),
                                       std::max (0.0f, (float) getHeight() - 2.0f));
    const auto radius = body.getHeight() * 0.5f;

    g.setColour (fill);
    g.fillRoundedRectangle (body, radius);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (body, radius, 1.0f);

    // A 26 high button has a 24 high body, giving a dot radius of 2.04 and centres 6.94 apart.
    const auto dot = std::max (kMinDotRadius, kDotRadiusPerHeight * body.getHeight());
    const auto gap = kDotSpacing * dot;
    const auto cx = body.getWidth() * 0.5f + 1.0f;
    const auto cy = body.getHeight() * 0.5f + 1.0f;

    g.setColour (dotColour);

    for (const auto x : { cx - gap, cx, cx + gap })
        g.fillEllipse (x - dot, cy - dot, 2.0f * dot, 2.0f * dot);
}
} // namespace orvane
