// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using orvane::SimpleGainAudioProcessor;

/** A user's action on the parameter `id`: a press that writes `values` in turn, then lets go. */
void edit (SimpleGainAudioProcessor& p, const char* id, std::initializer_list<float> values)
{
    // The press stays open across all the writes, so a list such as -20, -12, -6 leaves at most
    // one step, measured from the value before the press to the last one written.
    auto& gestures = p.changeGestures();
    gestures.holdForPress();
    for (float v : values)
        gestures.write (id, [&] { p.setJuceParam (id, v); });
    gestures.releaseAndRecord();
}

// The block comes from a second processor, so making it leaves the history of the processor under
// test alone.
juce::MemoryBlock stateWith (const char* id, float value)
{
    SimpleGainAudioProcessor other;
    other.setJuceParam (id, value);
    juce::MemoryBlock block;
    other.getStateInformation (block);
    return block;
}
} // namespace

TEST (EditHistory, StepsAreNamedAfterWhatTheyChanged)
{
    SimpleGainAudioProcessor p;
    auto& history = p.editHistory();
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.canRedo());

    edit (p, "height_level", { -20.0f, -12.0f, -6.0f });
    EXPECT_EQ (history.undoName(), "Height Level");

    // Two parameters written in one press make one step, and because both belong to the Ls/Rs pair
    // it takes the pair's name instead of either parameter's.
    auto& gestures = p.changeGestures();
    gestures.holdForPress();
    gestures.write ("Correl-LsRs", [&] { p.setJuceParam ("Correl-LsRs", 0.2f); });
    gestures.write ("weight-LsRs", [&] { p.setJuceParam ("weight-LsRs", -9.0f); });
    gestures.releaseAndRecord();
    EXPECT_EQ (history.undoName(), "Ls/Rs Pair");

    // An action that ends where it began is no step.
    edit (p, "out_gain", { -3.0f, 0.0f });
    EXPECT_EQ (history.undoName(), "Ls/Rs Pair");

    // One undo takes back the whole pair step: the weight returns to its default of -3, while the
    // earlier height edit still stands at -6.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (history.undoName(), "Height Level");
    EXPECT_EQ (history.redoName(), "Ls/Rs Pair");
    EXPECT_FLOAT_EQ (p.getJuceParam ("weight-LsRs"), -3.0f);
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -6.0f);

    ASSERT_TRUE (history.undo());
    // -25 is the default the press started from. The values passed on the way, -20 and -12, are
    // not steps of their own.
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -25.0f);
    // With no step left undo changes nothing and returns false.
    EXPECT_FALSE (history.undo());

    // A new edit drops what could have been redone.
    edit (p, "ui_tilt", { 0.5f });
    EXPECT_FALSE (history.canRedo());
}

TEST (EditHistory, KeepsTheLastHundredSteps)
{
    SimpleGainAudioProcessor p;
    auto& history = p.editHistory();
    // Counting starts at 1 because out_gain defaults to 0, and a press that ends at 0 would leave
    // no step. Each later value differs from the one before, so every press counts.
    for (int i = 1; i <= orvane::EditHistory::kMaxSteps + 5; ++i)
        edit (p, "out_gain", { -0.1f * (float) i });

    int undone = 0;
    while (history.undo())
        ++undone;

    EXPECT_EQ (undone, orvane::EditHistory::kMaxSteps);
    // The five oldest steps have been dropped, so undoing the rest stops at what the fifth edit
    // wrote, -0.1 * 5 = -0.5, and not at the default of 0.
    EXPECT_FLOAT_EQ (p.getJuceParam ("out_gain"), -0.5f);
}

TEST (EditHistory, AHostsRestoreClearsItAndARefusedOneDoesNot)
{
    SimpleGainAudioProcessor p;
    auto& history = p.editHistory();
    edit (p, "height_level", { -10.0f });

    const char garbage[] = "not a state at all";
    // A block that is refused must leave both the parameters and the steps as they were, so the
    // edit above can still be undone.
    p.setStateInformation (garbage, (int) sizeof (garbage));
    EXPECT_TRUE (history.canUndo());

    const auto state = stateWith ("ui_spread", 20.0f);
    // An accepted block replaces the values the steps were recorded against, so they go, and the
    // restored 20 is left standing.
    p.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.undo());
    EXPECT_FLOAT_EQ (p.getJuceParam ("ui_spread"), 20.0f);

    // A drag under way when the host restores is not undone into the state it replaced.
    auto& gestures = p.changeGestures();
    gestures.holdForPress();
    gestures.write ("ui_spread", [&] { p.setJuceParam ("ui_spread", 40.0f); });
    // The restore falls between two writes of one held press. The step then runs from the restored
    // 20 to 30, so undo must give 20 and not the 40 written before the restore.
    p.setStateInformation (state.getData(), (int) state.getSize());
    gestures.write ("ui_spread", [&] { p.setJuceParam ("ui_spread", 30.0f); });
    gestures.releaseAndRecord();
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (p.getJuceParam ("ui_spread"), 20.0f);
}

TEST (EditHistory, ACommandOrARefusedStateMidDragKeepsTheRestOfTheDragOneStep)
{
    const char garbage[] = "not a state at all";
    struct Case
    {
        const char* name;
        // Runs once, between the first write of the drag and the thirty that follow it.
        std::function<void (SimpleGainAudioProcessor&)> interrupt;
        bool splitsTheDrag; // a refused state block is no event at all
    };
    const Case cases[] = {
        { "undo", [] (SimpleGainAudioProcessor& p) { p.editHistory().undo(); }, true },
        { "redo", [] (SimpleGainAudioProcessor& p) { p.editHistory().redo(); }, true },
        { "A/B switch", [] (SimpleGainAudioProcessor& p) { p.abCompare().switchSets(); }, true },
        { "refused state", [&] (SimpleGainAudioProcessor& p) { p.setStateInformation (garbage, sizeof (garbage)); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimpleGainAudioProcessor p;
        auto& history = p.editHistory();
        // Two separate presses, so that after the single undo below there is one step left to undo
        // and one to redo. Neither the undo nor the redo case then finds an empty history.
        for (float v : { -12.0f, -6.0f })
            edit (p, "out_gain", { v });
        history.undo(); // leaves a step to redo

        const float beforeThePress = p.getJuceParam ("height_level");
        auto& gestures = p.changeGestures();
        gestures.holdForPress();
        gestures.write ("height_level", [&] { p.setJuceParam ("height_level", -6.0f); });
        c.interrupt (p);
        // Read after the interruption because undo, redo or the switch may itself have moved the
        // parameter. This is where the step for the rest of the drag has to start.
        const float atInterruption = p.getJuceParam ("height_level");
        // Thirty more writes, from -7 down to -36, must still add up to one step, since a single
        // undo is checked against the start.
        for (int i = 1; i <= 30; ++i)
            gestures.write ("height_level", [&] { p.setJuceParam ("height_level", -6.0f - (float) i); });
        gestures.releaseAndRecord();

        // What the press wrote after the interruption, or the whole press, is one step.
        ASSERT_TRUE (history.undo());
        EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), c.splitsTheDrag ? atInterruption : beforeThePress);
    }
}
