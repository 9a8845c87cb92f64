// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusEntry.h"

namespace orvane
{
// Moves the focus into the window's controls when Tab arrives while the window itself holds it,
// asking for the order afresh at each such press.
FocusEntry::FocusEntry (FocusOrder::Order orderToEnter) : order (std::move (orderToEnter)) {}

bool FocusEntry::keyPressed (const juce::KeyPress& key, juce::Component* window)
{
    const auto mods = key.getModifiers();
    // When a control already has the focus, the press is left to the framework's own traversal.
    if (!key.isKeyCode (juce::KeyPress::tabKey) || mods.isCommandDown() || mods.isAltDown() ||
        juce::Component::getCurrentlyFocusedComponent() != window)
        return false;

    const auto controls = FocusOrder (order, FocusOrder::Walk::keyboard).getAllComponents (window);
    // Without a reachable control the press is not consumed, and front and back would have no
    // element to return.
    if (controls.empty())
        return false;

    (mods.isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
    return true;
}
} // namespace orvane
