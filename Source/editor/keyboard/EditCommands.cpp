// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditCommands.h"

#include "PluginProcessor.h"

namespace orvane
{
namespace
{
using Command = EditCommands::Command;
// The framework's command flag means Cmd on macOS and Ctrl elsewhere, so one set of shortcuts
// serves each platform.
constexpr auto kCommand = juce::ModifierKeys::commandModifier;
constexpr auto kShift = juce::ModifierKeys::shiftModifier;
} // namespace

EditCommands::Command EditCommands::commandFor (const juce::KeyPress& key)
{
    // A key code may carry its letter in either case: keyFor builds its presses from 'z' and 'b',
    // which must still match the capitals below.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());
    // The raw flags can also hold mouse buttons, so only the keyboard modifiers are kept. The
    // tests below compare exactly: Cmd+Alt+Z keeps the Alt bit, equals none of them and gives
    // Command::none.
    const auto mods = key.getModifiers().getRawFlags() &
                      (kCommand | kShift | juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier);

    if (mods == kCommand && code == 'Z')
        return Command::undo;
    // Redo answers to two shortcuts, of which keyFor names only the Shift one for display.
    if ((mods == (kCommand | kShift) && code == 'Z') || (mods == kCommand && code == 'Y'))
        return Command::redo;
    if (mods == kCommand && code == 'B')
        return Command::switchSets;
    return Command::none;
}

juce::KeyPress EditCommands::keyFor (Command command)
{
    switch (command)
    {
        case Command::undo: return juce::KeyPress ('z', kCommand, 0);
        case Command::redo: return juce::KeyPress ('z', kCommand | kShift, 0);
        case Command::switchSets: return juce::KeyPress ('b', kCommand, 0);
        // Copying has no shortcut, so it leaves the switch like none and gets the default, invalid
        // key press.
        case Command::copyLiveSet:
        case Command::none: break;
    }
    return {};
}

juce::String EditCommands::nameOf (Command command, SimpleGainAudioProcessor& p)
{
    auto& history = p.editHistory();

    // A step without a name gives the verb alone, with no trailing space.
    const auto withStep = [] (const char* verb, const juce::String& step)
    {
        return step.isEmpty() ? juce::String (verb) : juce::String (verb) + " " + step;
    };

    switch (command)
    {
        case Command::undo: return withStep ("Undo", history.undoName());
        case Command::redo: return withStep ("Redo", history.redoName());
        case Command::switchSets: return p.abCompare().switchName();
        case Command::copyLiveSet: return p.abCompare().copyName();
        case Command::none: break;
    }
    return {};
}

bool EditCommands::isAvailable (Command command, SimpleGainAudioProcessor& p)
{
    switch (command)
    {
        case Command::undo: return p.editHistory().canUndo();
        case Command::redo: return p.editHistory().canRedo();
        // These two take no account of the edit history, so they count as available even when
        // there is nothing to undo or redo.
        case Command::switchSets:
        case Command::copyLiveSet: return true;
        case Command::none: break;
    }
    return false;
}

bool EditCommands::perform (Command command, SimpleGainAudioProcessor& p)
{
    switch (command)
    {
        // Undo and redo pass on the history's own result, whereas the two A/B commands report true
        // once their call returns.
        case Command::undo: return p.editHistory().undo();
        case Command::redo: return p.editHistory().redo();
        case Command::switchSets: p.abCompare().switchSets(); return true;
        case Command::copyLiveSet: p.abCompare().copyLiveToWaiting(); return true;
        case Command::none: break;
    }
    return false;
}
} // namespace orvane
