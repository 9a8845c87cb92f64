// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane
{
/** The ring round the control that has the keyboard focus, in the theme's focus
    colour. It sits in front of the window's controls, only as large as the ring,
    and shows once Tab has moved the focus, until a click does: a click focuses a
    slider too, and must not leave a ring behind. */
class FocusRing
    : public juce::Component
    , private juce::FocusChangeListener
    , private juce::KeyListener
{
public:
    /** `ringsAround` picks the window's controls that get this ring; others draw their own or none. */
    explicit FocusRing (std::function<bool (const juce::Component&)> ringsAround);
    ~FocusRing() override;

    /** Watches `window`'s keys and clicks; the ring must be one of its children. */
    void watch (juce::Component& window);

    /** The control the ring is round, or nullptr while it is hidden. */
    const juce::Component* target() const noexcept { return isVisible() ? ringed.getComponent() : nullptr; }

    using juce::Component::keyPressed; // the ring takes no keys itself; it only watches the window's

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** How far the ring stands off the control, and its stroke, in design points. */
    static constexpr float kGap = 2.5f;
    static constexpr float kThickness = 1.5f;

private:
    void globalFocusChanged (juce::Component* focused) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void follow (juce::Component* focused);

    std::function<bool (const juce::Component&)> ringsAround;
    juce::Component::SafePointer<juce::Component> watched, ringed;
    bool keyboardInUse = false;
};
} // namespace orvane
