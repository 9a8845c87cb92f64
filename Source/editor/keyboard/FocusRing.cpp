// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusRing.h"

#include "lookandfeel/Theme.h"

#include <cmath>

namespace orvane
{
// Keeps a ring round the focused control by listening to the desktop's focus changes and to the
// keys and clicks of the window given to watch. Tab sets keyboardInUse and a click clears it. Both
// focus changes and clicks end in follow, which combines that flag with the control to place, show
// or hide the ring.
FocusRing::FocusRing (std::function<bool (const juce::Component&)> rings) : ringsAround (std::move (rings))
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusRing::~FocusRing()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // The safe pointer turns null if the window was deleted first, so listeners are removed only
    // from a window that still exists.
    if (watched != nullptr)
    {
        watched->removeKeyListener (this);
        watched->removeMouseListener (this);
    }
}

void FocusRing::watch (juce::Component& window)
{
    watched = &window;
    window.addKeyListener (this);
    window.addMouseListener (this, true);
}

bool FocusRing::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Tab reaches the window before the framework moves the focus, which is reported later.
    if (key.isKeyCode (juce::KeyPress::tabKey))
        keyboardInUse = true;
    // The key is only observed: returning true would consume Tab and stop the focus from moving.
    return false;
}

void FocusRing::mouseDown (const juce::MouseEvent&)
{
    keyboardInUse = false;
    // Clicking the control that already has the focus brings no focus change, so the ring is
    // reconsidered here.
    follow (ringed.getComponent());
}

void FocusRing::globalFocusChanged (juce::Component* focused)
{
    follow (focused);
}

void FocusRing::follow (juce::Component* focused)
{
    ringed = focused;
    // The control's bounds are in its parent's coordinates, which fit the ring only when both have
    // the same parent.
    const bool show = focused != nullptr && keyboardInUse && focused->getParentComponent() == getParentComponent() &&
                      ringsAround (*focused);
    // The margin is 2.5 + 1.5 = 4 on each side.
    if (show)
        setBounds (focused->getBounds().expanded ((int) std::ceil (kGap + kThickness)));
    setVisible (show);
}

void FocusRing::paint (juce::Graphics& g)
{
    // The stroke is centred on its path, so the inset of 0.5 * 1.5 + 0.5 = 1.25 leaves its outer
    // edge half a unit inside the bounds, unclipped.
    const auto ring = getLocalBounds().toFloat().reduced (0.5f * kThickness + 0.5f);
    g.setColour (Theme::focus);
    g.drawRoundedRectangle (ring, ring.getHeight() * 0.5f, kThickness); // pill-shaped, as the controls are
}
} // namespace orvane
