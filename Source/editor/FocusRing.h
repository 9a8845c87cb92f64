// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** The ring round the control that has the keyboard focus, in the theme's focus
    colour. It sits in front of the window's controls, only as large as the ring,
    and shows once the keyboard has moved the focus, until the mouse moves it:
    a click on a slider focuses it too, and must not leave a ring behind. */
class FocusRing : public juce::Component
{
public:
    FocusRing();

    /** Follows a change of focus to `focused` (nullptr or a control the window
        does not ring: no ring), made by `cause`. */
    void follow (juce::Component* focused, juce::Component::FocusChangeType cause);

    /** The control the ring is round, or nullptr while it is hidden. */
    const juce::Component* target() const noexcept { return isVisible() ? ringed.getComponent() : nullptr; }

    void paint (juce::Graphics&) override;

    /** How far the ring stands off the control, and its stroke, in design points. */
    static constexpr float kGap = 2.5f;
    static constexpr float kThickness = 1.5f;

private:
    juce::Component::SafePointer<juce::Component> ringed;
    bool keyboardInUse = false;
};
} // namespace orvane
