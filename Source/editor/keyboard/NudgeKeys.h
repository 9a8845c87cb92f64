// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orvane
{
/** The keys that edit a focused control: an arrow nudges it by a coarse step,
    or by a fine one with Shift (Up and Right raise it), and Home or Delete
    returns it to its default. As a key listener it takes these keys from the
    sliders it is given, ahead of the slider's own arrow handling, and lets
    every other key travel on to the window. */
class NudgeKeys : public juce::KeyListener
{
public:
    struct Steps
    {
        double coarse, fine;
    };

    /** The signed step an arrow asks for, 0 for any other key. Ctrl is left to the caller; Alt is no nudge. */
    static double stepFor (const juce::KeyPress&, Steps);

    /** Home or Delete, without modifiers. */
    static bool isReturnToDefault (const juce::KeyPress&);

    /** The slider takes keyboard focus; its arrows move it by `steps`, and Home or
        Delete set its double-click return value. The slider's own value callbacks
        write the parameter, so each key is one edit. */
    void add (juce::Slider&, Steps);

    /** Home or Delete on `control` call `returnToDefault`; its other keys are its own. */
    void addReturn (juce::Component& control, std::function<void()> returnToDefault);

    bool keyPressed (const juce::KeyPress&, juce::Component* origin) override;

private:
    struct Entry
    {
        juce::Component* control;
        Steps steps;
        std::function<void (double step)> nudge; // null: the control's arrows are its own
        std::function<void()> returnToDefault;
    };

    std::vector<Entry> entries;
};
} // namespace orvane
