// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
class SimpleGainAudioProcessor;

/** The commands that act on the whole plug-in rather than on one control
    (undo, redo and the A/B comparison) with their keys, which the window, the
    dots menu and the shortcuts card all take from here. */
struct EditCommands
{
    enum class Command
    {
        none,
        undo,
        redo,
        switchSets,
        copyLiveSet
    };

    /** The command a key press asks for, or none. */
    static Command commandFor (const juce::KeyPress&);

    /** The key that runs a command, shown beside it in menus; invalid if it has none. */
    static juce::KeyPress keyFor (Command);

    /** What a menu calls the command now, e.g. "Undo Height Level" or "Copy A to B". */
    static juce::String nameOf (Command, SimpleGainAudioProcessor&);

    static bool isAvailable (Command, SimpleGainAudioProcessor&);

    /** Runs a command; false if there was nothing to do. */
    static bool perform (Command, SimpleGainAudioProcessor&);
};
} // namespace orvane
