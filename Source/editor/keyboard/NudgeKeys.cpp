// SPDX-License-Identifier: GPL-3.0-or-later
#include "NudgeKeys.h"

namespace orvane
{
// Turns arrows, Home and Delete into edits of registered controls. Both add and addReturn store an
// entry with its callbacks and make this object a key listener of the control. When a key arrives,
// keyPressed finds the entry of the control it came from and runs at most one callback; true
// consumes the key and false lets it travel on. The entries don't own their controls.
double NudgeKeys::stepFor (const juce::KeyPress& key, Steps steps)
{
    if (key.getModifiers().isAltDown())
        return 0.0;

    // With steps of 1.0 and 0.1, Up gives 1.0 and Shift+Down gives -0.1.
    const auto step = key.getModifiers().isShiftDown() ? steps.fine : steps.coarse;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return step;
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return -step;
    return 0.0;
}

bool NudgeKeys::isReturnToDefault (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    return (code == juce::KeyPress::homeKey || code == juce::KeyPress::deleteKey) &&
           !key.getModifiers().isAnyModifierKeyDown();
}

void NudgeKeys::add (juce::Slider& slider, Steps steps)
{
    // Set without the slider's drag notifications: those hold the gestures open like a wheel
    // turn, which would make a run of keys one edit.
    entries.push_back ({ &slider, steps,
                         [&slider] (double step)
                         { slider.setValue (slider.getValue() + step, juce::sendNotificationSync); },
                         [&slider]
                         {
                             slider.setValue (slider.getDoubleClickReturnValue(), juce::sendNotificationSync);
                         } });
    // Key listeners hear only keys that reach their component, so the slider has to be able to
    // take the focus.
    slider.setWantsKeyboardFocus (true);
    slider.addKeyListener (this);
}

void NudgeKeys::addReturn (juce::Component& control, std::function<void()> returnToDefault)
{
    // The null nudge makes keyPressed return before it reads the steps, which are left at zero
    // here.
    entries.push_back ({ &control, {}, nullptr, std::move (returnToDefault) });
    control.addKeyListener (this);
}

bool NudgeKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    for (const auto& entry : entries)
    {
        if (entry.control != origin)
            continue;

        // This comes before the test for a nudge, so that it also serves the entries from
        // addReturn, which have none.
        if (isReturnToDefault (key))
        {
            entry.returnToDefault();
            return true;
        }

        if (entry.nudge == nullptr || key.getModifiers().isCommandDown())
            return false;

        const auto step = stepFor (key, entry.steps);
        // Zero stands for a key that is no arrow, or for an arrow with Alt; neither is consumed.
        if (step == 0.0)
            return false;

        // The slider keeps the new value within its range, and the key counts as used even when
        // the value is already at the end.
        entry.nudge (step);
        return true;
    }
    return false;
}
} // namespace orvane
