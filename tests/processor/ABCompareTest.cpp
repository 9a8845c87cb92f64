// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

namespace
{
using orvane::ABCompare;
using orvane::SimpleGainAudioProcessor;

/** Counts the host gestures around every parameter. */
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    // The processor keeps raw pointers to its listeners, so the destructor must remove this one
    // while the processor is still alive. Declare the counter after the processor, which makes it
    // go first.
    explicit GestureCount (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~GestureCount() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    // A change counts as inside when a gesture is open on any parameter, not necessarily on the
    // one that changed.
    void parameterValueChanged (int, float) override { ++(open > 0 ? inside : outside); }
    // Goes up at a start and down at an end, so it is back at 0 once the gestures are balanced.
    void parameterGestureChanged (int, bool starting) override { open += starting ? 1 : -1; }

    juce::AudioProcessor& processor;
    int open = 0, inside = 0, outside = 0;
};

// Takes the whole state, with both sets, unlike getLiveSettings, which writes one.
juce::MemoryBlock stateOf (SimpleGainAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (SimpleGainAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

/** A processor comparing A (height -10 dB) with B (height -40 dB, output -6 dB), B live. */
void setUpAAndB (SimpleGainAudioProcessor& p)
{
    // This value goes into A, which is live in a new processor. The copy then makes B equal to A,
    // and after the switch the two later edits reach B alone, leaving A's output at 0 dB.
    p.setJuceParam ("height_level", -10.0f);
    p.abCompare().copyLiveToWaiting();
    p.abCompare().switchSets();
    p.setJuceParam ("height_level", -40.0f);
    p.setJuceParam ("out_gain", -6.0f);
}
} // namespace

TEST (ABCompare, SwitchingLoadsTheWaitingSetInsideGesturesAsOneUndoStep)
{
    SimpleGainAudioProcessor p;
    auto& compare = p.abCompare();
    setUpAAndB (p);
    ASSERT_EQ (compare.live(), ABCompare::Set::b);

    // Attached after the setup, so it counts nothing but the switch.
    GestureCount gestures (p);
    compare.switchSets();
    EXPECT_EQ (compare.live(), ABCompare::Set::a);
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -10.0f);
    EXPECT_FLOAT_EQ (p.getJuceParam ("out_gain"), 0.0f);
    // Two parameters differ between the sets, height_level and out_gain, so two changes are
    // expected; parameters with equal values send none.
    EXPECT_EQ (gestures.inside, 2);
    EXPECT_EQ (gestures.outside, 0);
    EXPECT_EQ (gestures.open, 0);

    auto& history = p.editHistory();
    EXPECT_EQ (history.undoName(), "Switch to A");
    // One undo must bring back both values and the live marker. If each parameter were its own
    // step, one of them would still hold A's value.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (compare.live(), ABCompare::Set::b);
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -40.0f);
    EXPECT_FLOAT_EQ (p.getJuceParam ("out_gain"), -6.0f);

    // Switching back, the set left waiting is the one that was live.
    compare.switchSets();
    // The undo left B live. The first switch goes to A and this one returns to B, so -40 comes
    // back only if B was stored when it stopped being live.
    compare.switchSets();
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -40.0f);
}

TEST (ABCompare, CopyingMakesTheWaitingSetTheLiveOneAndUndoesToTheOldOne)
{
    SimpleGainAudioProcessor p;
    auto& compare = p.abCompare();
    setUpAAndB (p);

    compare.copyLiveToWaiting();
    EXPECT_EQ (p.editHistory().undoName(), "Copy B to A");
    // A now holds B's values, so the height stays at -40 although the live set changes.
    compare.switchSets();
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -40.0f);

    // Steps are undone newest first: this makes B live again, and the next gives A its old -10
    // back, which the switch then loads.
    ASSERT_TRUE (p.editHistory().undo()); // the switch
    ASSERT_TRUE (p.editHistory().undo()); // the copy
    compare.switchSets();
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -10.0f);
}

TEST (ABCompare, BothSetsTravelInTheStateWithSetAWhereOlderBuildsReadIt)
{
    SimpleGainAudioProcessor p;
    setUpAAndB (p);
    const auto block = stateOf (p);

    SimpleGainAudioProcessor reopened;
    restore (reopened, block);
    EXPECT_EQ (reopened.abCompare().live(), ABCompare::Set::b);
    EXPECT_FLOAT_EQ (reopened.getJuceParam ("height_level"), -40.0f);
    EXPECT_FLOAT_EQ (reopened.getJuceParam ("out_gain"), -6.0f);
    // Shows that the waiting set was restored too, not just the live one.
    reopened.abCompare().switchSets();
    EXPECT_FLOAT_EQ (reopened.getJuceParam ("height_level"), -10.0f);
    EXPECT_FLOAT_EQ (reopened.getJuceParam ("out_gain"), 0.0f);

    // An older build installs the state's own parameters as they are: set A.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    auto* height = orvane::findParamElement (*xml, "height_level");
    ASSERT_NE (height, nullptr);
    // B was live when the state was saved, yet the state's own parameter elements must hold A's
    // -10, not B's -40.
    EXPECT_FLOAT_EQ ((float) height->getDoubleAttribute ("value"), -10.0f);
    SimpleGainAudioProcessor older;
    // replaceState goes round setStateInformation, so whatever is stored for the second set is not
    // interpreted here.
    older.parameters.replaceState (juce::ValueTree::fromXml (*xml));
    EXPECT_FLOAT_EQ (older.getJuceParam ("height_level"), -10.0f);
    EXPECT_FLOAT_EQ (older.getJuceParam ("out_gain"), 0.0f);
}

TEST (ABCompare, AStateWithOneSetLoadsIntoAWithBEqualToA)
{
    SimpleGainAudioProcessor p;
    setUpAAndB (p);

    SimpleGainAudioProcessor single;
    single.setJuceParam ("height_level", -17.0f);
    juce::MemoryBlock block;
    single.getLiveSettings (block);
    // One child for each parameter and no more, so the block carries no second set.
    ASSERT_EQ (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->getNumChildElements(),
               orvane::kNumParameters);

    // p has B live and two different sets beforehand, so the load has to reset the live marker and
    // overwrite both.
    restore (p, block);
    EXPECT_EQ (p.abCompare().live(), ABCompare::Set::a);
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -17.0f);
    p.abCompare().switchSets();
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -17.0f);
    EXPECT_FLOAT_EQ (p.getJuceParam ("out_gain"), 0.0f);
}

TEST (ABCompare, APresetLoadsIntoTheLiveSetAndSavesOnlyIt)
{
    SimpleGainAudioProcessor p;
    setUpAAndB (p);
    p.editHistory().clear();

    juce::MemoryBlock preset;
    p.getLiveSettings (preset);
    auto xml = juce::AudioProcessor::getXmlFromBinary (preset.getData(), (int) preset.getSize());
    EXPECT_FLOAT_EQ ((float) orvane::findParamElement (*xml, "height_level")->getDoubleAttribute ("value"), -40.0f);

    // Even a whole state, given as a preset, brings only its live set.
    SimpleGainAudioProcessor other;
    setUpAAndB (other);
    // In this state the live set B holds -33 while the state's own parameters hold A's -10.
    // Reading just those parameters would load -10, so the result tells the two apart.
    other.setJuceParam ("height_level", -33.0f);
    const auto whole = stateOf (other);

    p.setJuceParam ("height_level", -50.0f);
    ASSERT_TRUE (p.loadLiveSettings (whole.getData(), (int) whole.getSize()));
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -33.0f);
    EXPECT_EQ (p.abCompare().live(), ABCompare::Set::b);
    p.abCompare().switchSets();
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -10.0f);

    const char garbage[] = "no state";
    // sizeof counts the closing zero, so nine bytes are passed.
    EXPECT_FALSE (p.loadLiveSettings (garbage, (int) sizeof (garbage)));
}
