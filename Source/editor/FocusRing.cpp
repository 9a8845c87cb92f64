// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusRing.h"

#include "lookandfeel/Theme.h"

#include <cmath>

namespace orvane
{
// Moves one ring among its sibling controls: follow() notes what moved the focus, then places and
// shows or hides the ring, and paint() strokes it inside those bounds.
FocusRing::FocusRing()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void FocusRing::follow (juce::Component* focused, juce::Component::FocusChangeType cause)
{
    // Any other cause leaves the flag as it was, so focus moved by code keeps the current mode.
    if (cause == focusChangedByTabKey)
        keyboardInUse = true;
    else if (cause == focusChangedByMouseClick)
        keyboardInUse = false;

    ringed = focused;
    const bool show = focused != nullptr && keyboardInUse && focused->getParentComponent() == getParentComponent();
    // 2.5 + 1.5 gives 4 units on each side: a control of 100 by 24 gets a ring component of 108 by
    // 32.
    if (show)
        setBounds (focused->getBounds().expanded ((int) std::ceil (kGap + kThickness)));
    setVisible (show);
}

void FocusRing::paint (juce::Graphics& g)
{
    // Half the stroke plus half a unit, 1.25 in all, keeps the whole stroke inside the component.
    const auto ring = getLocalBounds().toFloat().reduced (0.5f * kThickness + 0.5f);
    g.setColour (Theme::focus);
    g.drawRoundedRectangle (ring, std::min (ring.getHeight() * 0.5f, 8.0f), kThickness);
}
} // namespace orvane
