// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"
#include "processor/ParameterAccess.h"
#include "processor/SavedState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using orvane::ABCompare;
using orvane::SimpleGainAudioProcessor;

/** Counts the host gestures around every parameter. */
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    // Registers itself with every parameter, so the processor must outlive this object and the
    // object must not move while it listens.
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
    // Counts a change as inside while any gesture is open. The counter is shared by all
    // parameters, so a change of one during the gesture of another counts as inside too.
    void parameterValueChanged (int, float) override { ++(open > 0 ? inside : outside); }
    void parameterGestureChanged (int, bool starting) override { open += starting ? 1 : -1; }

    juce::AudioProcessor& processor;
    // `open` is starts minus ends, so zero once an action is over means that each gesture begun
    // was also closed.
    int open = 0, inside = 0, outside = 0;
};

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
    // The order matters: the copy gives B the values of A, the switch makes B live, and the two
    // edits that follow reach B alone. A keeps -10 dB and the default 0 dB output gain.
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

    GestureCount gestures (p);
    compare.switchSets();
    EXPECT_EQ (compare.live(), ABCompare::Set::a);
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -10.0f);
    EXPECT_FLOAT_EQ (p.getJuceParam ("out_gain"), 0.0f);
    // The sets differ in height_level and out_gain, so two changes are expected: -40 to -10 dB and
    // -6 to 0 dB. Parameters equal in both sets must not be reported.
    EXPECT_EQ (gestures.inside, 2);
    EXPECT_EQ (gestures.outside, 0);
    EXPECT_EQ (gestures.open, 0);

    auto& history = p.editHistory();
    EXPECT_EQ (history.undoName(), "Switch to A");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (compare.live(), ABCompare::Set::b);
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -40.0f);
    EXPECT_FLOAT_EQ (p.getJuceParam ("out_gain"), -6.0f);

    // Switching back, the set left waiting is the one that was live.
    compare.switchSets();
    compare.switchSets();
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -40.0f);
}

TEST (ABCompare, CopyingMakesTheWaitingSetTheLiveOneAndUndoesToTheOldOne)
{
    SimpleGainAudioProcessor p;
    auto& compare = p.abCompare();
    setUpAAndB (p);

    // B is live here, so its -40 dB replaces the -10 dB waiting in A; the live values do not show
    // this until the switch below.
    compare.copyLiveToWaiting();
    EXPECT_EQ (p.editHistory().undoName(), "Copy B to A");
    compare.switchSets();
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -40.0f);

    // Undo works from the newest step back, so the switch must go first. Once the copy is undone
    // too, B is live and A holds its -10 dB again, which the last switch brings up.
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
    reopened.abCompare().switchSets();
    EXPECT_FLOAT_EQ (reopened.getJuceParam ("height_level"), -10.0f);
    EXPECT_FLOAT_EQ (reopened.getJuceParam ("out_gain"), 0.0f);

    // An older build installs the state's own parameters as they are: set A.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    // Read from the root element: it says -10 dB, the height of A, although B was live at -40 dB
    // when the state was saved.
    auto* height = orvane::findParamElement (*xml, "height_level");
    ASSERT_NE (height, nullptr);
    EXPECT_FLOAT_EQ ((float) height->getDoubleAttribute ("value"), -10.0f);
    SimpleGainAudioProcessor older;
    // Replacing the tree directly bypasses setStateInformation and its handling of the two sets,
    // so only the parameters at the root decide the values.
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
    // One child element per parameter and no more shows that the block carries no second set, the
    // condition for the restore below.
    ASSERT_EQ (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize())->getNumChildElements(),
               orvane::kNumParameters);

    // The processor starts with two different sets and B live, so the restore has to replace both
    // and go back to A.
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
    other.setJuceParam ("height_level", -33.0f);
    const auto whole = stateOf (other);

    p.setJuceParam ("height_level", -50.0f);
    ASSERT_TRUE (p.loadLiveSettings (whole.getData(), (int) whole.getSize()));
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -33.0f);
    EXPECT_EQ (p.abCompare().live(), ABCompare::Set::b);
    p.abCompare().switchSets();
    EXPECT_FLOAT_EQ (p.getJuceParam ("height_level"), -10.0f);

    const char garbage[] = "no state";
    EXPECT_FALSE (p.loadLiveSettings (garbage, (int) sizeof (garbage)));
}

TEST (ABCompare, AnOlderBuildsEditOfTheParametersWinsOverTheSetsItKeptUnread)
{
    SimpleGainAudioProcessor p;
    setUpAAndB (p);
    const auto block = stateOf (p);

    // An older build keeps the unknown set B as it found it, whatever it did to its parameters.
    const std::pair<float, ABCompare::Set> cases[] = { { -10.0f, ABCompare::Set::b }, { -3.0f, ABCompare::Set::a } };
    // With -10 dB the root still agrees with the saved set A, so both sets load and B is live at
    // -40 dB. With -3 dB it disagrees, so the edited parameters become A, and B is made equal to
    // them.
    for (const auto& [heightInOlderBuild, live] : cases)
    {
        SCOPED_TRACE (heightInOlderBuild);
        auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        orvane::findParamElement (*xml, "height_level")->setAttribute ("value", (double) heightInOlderBuild);
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);

        SimpleGainAudioProcessor reopened;
        restore (reopened, edited);
        EXPECT_EQ (reopened.abCompare().live(), live);
        EXPECT_FLOAT_EQ (reopened.getJuceParam ("height_level"), live == ABCompare::Set::b ? -40.0f : -3.0f);
        reopened.abCompare().switchSets();
        EXPECT_FLOAT_EQ (reopened.getJuceParam ("height_level"), heightInOlderBuild);
    }
}

TEST (ABCompare, ASaveWhileTheMessageThreadSwitchesSeesBothSetsWhole)
{
    SimpleGainAudioProcessor p;
    setUpAAndB (p);

    std::atomic<bool> saved { false };
    // Filled by the host thread alone and read only after the join, so it needs no lock; the flag
    // above just ends the loop of switches.
    std::vector<juce::MemoryBlock> saves;
    std::thread host (
        [&]
        {
            for (int i = 0; i < 200; ++i)
                saves.push_back (stateOf (p));
            saved = true;
        });
    while (!saved.load())
        p.abCompare().switchSets();
    host.join();

    int broken = 0;
    for (const auto& save : saves)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (save.getData(), (int) save.getSize());
        const auto valueIn = [] (const juce::XmlElement& set, const char* id)
        {
            return (float) orvane::findParamElement (set, id)->getDoubleAttribute ("value");
        };
        const auto* setB = xml->getChildByName ("COMPARE");
        // The null check comes first, as the later terms dereference setB. Each set is known by
        // its pair of values, -10 and 0 dB for A, -40 and -6 dB for B, so a save caught halfway
        // through a switch would mix them and count as broken.
        const bool whole = setB != nullptr && valueIn (*xml, "height_level") == -10.0f &&
                           valueIn (*xml, "out_gain") == 0.0f && valueIn (*setB, "height_level") == -40.0f &&
                           valueIn (*setB, "out_gain") == -6.0f;
        broken += whole ? 0 : 1;
    }
    EXPECT_EQ (broken, 0) << "of " << saves.size() << " saves";
}

TEST (ABCompare, ARestoreWinsOverASwitchOrAnUndoUnderWay)
{
    SimpleGainAudioProcessor source;
    source.setJuceParam ("height_level", -3.0f);
    source.setJuceParam ("lfe_freq", 120.0f);
    juce::MemoryBlock restored;
    // A block with one set, so that a restore gives both A and B the values -3 dB and 120.
    source.getLiveSettings (restored);

    const std::pair<const char*, std::function<void (SimpleGainAudioProcessor&)>> edits[] = {
        { "switch",
          [] (SimpleGainAudioProcessor& p)
          {
              p.abCompare().switchSets();
          } },
        { "undo and redo",
          [] (SimpleGainAudioProcessor& p)
          {
              // Unwinds the history to its start, then redoes and undoes the oldest step in turn,
              // so the loop below keeps finding something to do.
              p.editHistory().canUndo() ? p.editHistory().undo() : p.editHistory().redo();
          } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        int lost = 0;
        // A race need not show in one run, so each edit gets 100 trials on a fresh processor.
        for (int trial = 0; trial < 100; ++trial)
        {
            SimpleGainAudioProcessor p;
            setUpAAndB (p);
            // One step that moves every parameter, for the undo to write at length.
            const auto before = orvane::ParameterAccess::normalisedValues (p);
            for (auto* parameter : p.getParameters())
                parameter->setValueNotifyingHost (0.25f);
            p.editHistory().recordSince (before, p.presetChoice().get(), "Everything");

            std::atomic<bool> done { false };
            std::thread host (
                [&]
                {
                    // Sleeps 0, 1 or 2 ms by turns, so that the restore meets the edits at
                    // different moments.
                    juce::Thread::sleep (trial % 3);
                    restore (p, restored);
                    done = true;
                });
            while (!done.load())
                edit (p);
            host.join();

            // After the restore only the edits that came wholly after it remain: both sets are the restored one.
            const bool kept = p.getJuceParam ("height_level") == -3.0f && p.getJuceParam ("lfe_freq") == 120.0f;
            // Brings up the other set. The live one must have been checked by now, since this
            // changes the parameters being read.
            p.abCompare().switchSets();
            const bool waitingKept = p.getJuceParam ("height_level") == -3.0f && p.getJuceParam ("lfe_freq") == 120.0f;
            lost += kept && waitingKept ? 0 : 1;
        }
        EXPECT_EQ (lost, 0) << "of 100 restores";
    }
}
