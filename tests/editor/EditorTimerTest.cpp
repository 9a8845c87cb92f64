// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"
#include "processor/ProcessorInternals.h"

#include <editor/panner/PannerSourceHandle.h>

#include <gtest/gtest.h>

namespace
{
/** Publishes `count` points as the audio thread would: point n is (n, -n). */
void publish (orvane::SimpleGainAudioProcessor& p, int count)
{
    // A point's value is its place in the whole stream, not in this call, because pointsWritten()
    // carries on from one call to the next: after 40 points, the next call starts with (40, -40).
    auto& ring = p.scopeRing();
    for (int i = 0; i < count; ++i)
    {
        const auto n = (float) ring.pointsWritten();
        ring.push (n, -n);
    }
}

/** The sides the last `count` goniometer writes carried, oldest first (mid of (n, -n) is 0, side is n). */
std::vector<float> lastSides (const orvane::PannerComponent& panner, int count)
{
    constexpr auto size = orvane::Goniometer::kSize;
    std::vector<float> sides;
    // Adding `size` before subtracting keeps the unsigned slot from dropping below zero: with
    // nextSlot 18 and 512 slots, the oldest of 20 writes is found at 510. `count` must not exceed
    // kSize, or slots repeat.
    for (int i = count; i > 0; --i)
        sides.push_back (panner.goniometer.point ((panner.goniometer.nextSlot() + size - (size_t) i) % size).y);
    return sides;
}

/** Where the panner's goniometer writes next. */
int nextSlot (HoldableEditor& editor)
{
    return (int) orvane::EditorInternals::panner (editor).goniometer.nextSlot();
}

std::vector<float> range (float first, int count, float step = 1.0f)
{
    // range (40, 32, 8) gives 40, 48, ... 288. Whole numbers this small are exact in a float, so
    // tests can compare the vectors with plain equality.
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
        v.push_back (first + step * (float) i);
    return v;
}
} // namespace

TEST (EditorTimer, GoniometerTakesWhatIsWaitingAndThinsLargeBatches)
{
    EditorRig rig;
    auto& panner = orvane::EditorInternals::panner (*rig.editor);
    // Slots are compared as distances from `start`, which holds only while the writes stay short
    // of the end of the panner's ring; this test adds 116.
    const int start = nextSlot (*rig.editor);

    publish (rig.processor, 40);
    rig.tick();
    EXPECT_EQ (nextSlot (*rig.editor) - start, 40);
    EXPECT_EQ (lastSides (panner, 40), range (0.0f, 40));
    // A single decay factor means the points went in before the fade ran, and that it ran once in
    // this tick.
    EXPECT_EQ (panner.goniometer.brightness ((size_t) start), orvane::Goniometer::kDecayPerTick)
        << "new points, faded by the panner's tick";
    EXPECT_EQ (rig.processor.scopeRing().readIndex(), 40);

    // 300 waiting: 256 now, every 8th of them shown; the other 44 next tick.
    publish (rig.processor, 300);
    // Takes points 40 to 295 and shows 32 of them, so the distance grows from 40 to 72. Points 296
    // to 339 stay in the ring, and the next tick shows all 44, since that batch is small enough
    // not to be thinned.
    rig.tick();
    EXPECT_EQ (nextSlot (*rig.editor) - start, 72);
    EXPECT_EQ (lastSides (panner, 32), range (40.0f, 32, 8.0f));
    rig.tick();
    EXPECT_EQ (nextSlot (*rig.editor) - start, 116);
    EXPECT_EQ (lastSides (panner, 44), range (296.0f, 44));

    rig.tick();
    EXPECT_EQ (nextSlot (*rig.editor) - start, 116) << "nothing waiting, nothing added";
}

TEST (EditorTimer, GoniometerReadsAcrossTheEndOfTheRing)
{
    orvane::SimpleGainAudioProcessor processor;
    // Published before the editor exists, so that its reader starts at 2040, eight short of the
    // end of the 2048-point ring.
    publish (processor, 2040);
    HoldableEditor editor (processor);
    // Fillers that bring the panner's own ring to slot 510 of 512, so that both rings wrap in the
    // same tick.
    for (int i = 0; i < 510; ++i)
        orvane::EditorInternals::panner (editor).goniometer.push (0.0f, 0.0f);

    publish (processor, 20);
    // Reads eight points from 2040 to 2047 and twelve from 0 to 11, leaving the read index at 12.
    // The panner writes slots 510 and 511, then 0 to 17, leaving 18 next.
    editor.timerCallback();
    EXPECT_EQ (processor.scopeRing().readIndex(), 12);
    EXPECT_EQ (nextSlot (editor), 18) << "the panner's ring wraps too";
    EXPECT_EQ (lastSides (orvane::EditorInternals::panner (editor), 20), range (2040.0f, 20));
}

TEST (EditorTimer, GoniometerNeverReplaysStalePoints)
{
    orvane::SimpleGainAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // Fewer than the ring's 2048, so these points are still there to be read: an editor that
    // started at index 0 would show them.
    publish (processor, 1500);

    HoldableEditor editor (processor); // opened late
    const int start = nextSlot (editor);
    editor.timerCallback();
    EXPECT_EQ (nextSlot (editor), start) << "points from before the editor opened";

    processor.prepareToPlay (96000.0, 64);
    editor.timerCallback();
    EXPECT_EQ (nextSlot (editor), start) << "a new prepare replays nothing";

    // A reader ahead of the writer starts at the writer.
    orvane::ProcessorInternals::rewindPointsWritten (processor.scopeRing(), 100);
    editor.timerCallback();
    EXPECT_EQ (nextSlot (editor), start);
    // The tick above must also have moved the reader back to the writer. Had it stayed ahead,
    // these five points would not come out as exactly five writes.
    publish (processor, 5);
    editor.timerCallback();
    EXPECT_EQ (nextSlot (editor), start + 5);
}

TEST (EditorTimer, GoniometerFarBehindKeepsOnlyTheNewestPoints)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const int start = nextSlot (e);

    // The synchronous notification runs the toggle's handler before this call returns, so the feed
    // is already paused when the points arrive.
    orvane::EditorInternals::goniometerToggle (e).setToggleState (false, juce::sendNotificationSync);
    publish (rig.processor, 5000);
    rig.tick();
    EXPECT_EQ (rig.processor.scopeRing().readIndex(), 0) << "a paused feed neither reads nor advances";
    EXPECT_EQ (nextSlot (e), start);

    orvane::EditorInternals::goniometerToggle (e).setToggleState (true, juce::sendNotificationSync);
    rig.tick();
    EXPECT_EQ (nextSlot (e) - start, 32);
    // With more waiting than the ring holds, the reader skips to the newest 256 instead of taking
    // the oldest: 4744, 4752, ... 4992. It then stands at 5000, which is index 904.
    EXPECT_EQ (lastSides (orvane::EditorInternals::panner (e), 32), range (5000.0f - 256.0f, 32, 8.0f));
    EXPECT_EQ (rig.processor.scopeRing().readIndex(), 5000 % 2048);
}

TEST (EditorTimer, MetersAndGoniometerToggles)
{
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_TRUE (orvane::EditorInternals::metersToggle (e).getToggleState());
    EXPECT_TRUE (orvane::EditorInternals::goniometerToggle (e).getToggleState());

    orvane::EditorInternals::metersToggle (e).setToggleState (false, juce::sendNotificationSync);
    orvane::EditorInternals::goniometerToggle (e).setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (orvane::EditorInternals::panner (e).showMeters);
    EXPECT_FALSE (orvane::EditorInternals::panner (e).goniometer.enabled);
    // Both switches change only what is displayed; neither goes through a parameter.
    EXPECT_EQ (rig.totalWrites(), 0);
}

TEST (EditorTimer, SpeakerLevelsReachThePanner)
{
    EditorRig rig;
    // Level index 2 belongs to the source "C". "Ls" is checked for exactly zero to show that the
    // level reaches no neighbour.
    orvane::ProcessorInternals::speakerLevel (rig.processor, 2) = 1.0f;
    rig.tick();
    EXPECT_GT (rig.source ("C").meter, 0.0f);
    EXPECT_EQ (rig.source ("Ls").meter, 0.0f);
}

TEST (EditorTimer, AutomationReachesEveryControlWithinOneTick)
{
    EditorRig rig;
    auto& e = *rig.editor;

    rig.automate ("height_level", -40.0f);
    rig.automate ("lfe_mode", 1.0f);
    rig.automate ("keep_LR", 0.0f);
    rig.automate ("ambiance", 0.25f);
    rig.automate ("weight-LsRs", -20.0f);
    rig.automate ("ui_spread", -12.5f);
    // Automating a parameter counts as a write itself, so the count is cleared here and the check
    // below sees only what the tick wrote.
    rig.clearWrites();
    rig.tick();

    EXPECT_NEAR (orvane::EditorInternals::controls (e).heightSlider.getValue(), -40.0, 1e-4);
    EXPECT_EQ (orvane::EditorInternals::controls (e).lfeModeBox.getText(), "Full No Sub");
    EXPECT_FALSE (orvane::EditorInternals::controls (e).keepLRToggle.getToggleState());
    // The slider has a different scale from its parameter: 0.25 is shown as -0.5.
    EXPECT_NEAR (orvane::EditorInternals::controls (e).ambianceSlider.getValue(), -0.5, 1e-4);
    EXPECT_NEAR (rig.source ("Ls").gainDb, orvane::EditorInternals::controls (e).rowLsRs.weightSlider.getValue(), 1e-3);
    // The label uses the true minus sign (U+2212) and the degree sign, built from their code
    // points; an ASCII hyphen would not match.
    EXPECT_EQ (rig.labelOf (orvane::EditorInternals::controls (e).spreadSlider).getText(),
               juce::String::charToString ((juce::juce_wchar) 0x2212) + "12.5" +
                   juce::String::charToString ((juce::juce_wchar) 0x00b0));
    EXPECT_EQ (rig.totalWrites(), 0) << "bringing the controls up to date writes nothing";

    // With no parameter changing, a tick leaves a control the user set aside alone.
    orvane::EditorInternals::controls (e).heightSlider.setValue (-10.0, juce::dontSendNotification);
    // The parameter is still at -40, since the slider was moved without notification. A tick that
    // copied every value regardless of change would pull it back from -10.
    rig.tick();
    EXPECT_EQ (orvane::EditorInternals::controls (e).heightSlider.getValue(), -10.0);
}

TEST (EditorTimer, AControlUnderTheMouseCatchesUpOnceReleased)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.tick();

    e.held = &orvane::EditorInternals::controls (e).heightSlider;
    const double before = orvane::EditorInternals::controls (e).heightSlider.getValue();
    rig.automate ("height_level", -33.0f);
    rig.tick();
    EXPECT_EQ (orvane::EditorInternals::controls (e).heightSlider.getValue(), before)
        << "automation does not move a slider under the mouse";
    // A second tick while held: the change must stay pending until the release, not be used up by
    // the first tick that skipped it.
    rig.tick();

    e.held = nullptr;
    rig.tick();
    EXPECT_NEAR (orvane::EditorInternals::controls (e).heightSlider.getValue(), -33.0, 1e-4)
        << "shown on the first tick after the release";
    // The one write is the automate call's own; neither holding nor releasing the slider adds
    // another.
    EXPECT_EQ (rig.totalWrites(), 1);
}

TEST (EditorTimer, ThePannerUnderTheMouseCatchesUpOnceReleased)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.tick();

    e.held = &orvane::EditorInternals::panner (e);
    rig.automate ("weight-LR", -30.0f);
    rig.tick();
    EXPECT_NEAR (orvane::EditorInternals::controls (e).rowLR.weightSlider.getValue(), -30.0, 1e-4)
        << "the hidden sliders still follow";
    EXPECT_NEAR (rig.source ("L").gainDb, 0.0, 1e-3) << "the panner keeps its own display";

    e.held = nullptr;
    // No parameter changes between the release and this tick, so the panner has to remember that
    // it missed an update.
    rig.tick();
    EXPECT_NEAR (rig.source ("L").gainDb, -30.0, 1e-3);
}

TEST (EditorTimer, ALabelBeingEditedIsNotRewritten)
{
    EditorRig rig;
    auto& label = rig.labelOf (orvane::EditorInternals::controls (*rig.editor).outGainSlider);
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());

    rig.automate ("out_gain", -9.0f);
    rig.tick();
    EXPECT_EQ (label.getText(), "0.0 dB");

    // Passing true discards the editor's contents, so the text in it is not committed over the
    // automated -9 dB.
    label.hideEditor (true);
    rig.tick();
    EXPECT_EQ (label.getText(), juce::String::charToString ((juce::juce_wchar) 0x2212) + "9.0 dB");
}

TEST (EditorTimer, APairsKeyboardHandleFollowsItsSourcesMovedByAutomation)
{
    EditorRig rig;
    auto& panner = orvane::EditorInternals::panner (*rig.editor);
    // Source positions and handle bounds both depend on the panner's size, so it is fixed before
    // the tick that moves them.
    panner.setBounds (8, 42, 724, 448);
    rig.automate ("Correl-LsRs", 0.3f);
    rig.automate ("weight-LsRs", -20.0f);
    rig.tick();

    for (const auto& handle : panner.sourceHandles())
    {
        if (handle->pairName != "Ls/Rs")
            continue;
        // One handle stands for both sources of the pair, so its bounds have to reach each of them
        // after the move.
        for (const char* source : { "Ls", "Rs" })
            EXPECT_TRUE (handle->getBounds().toFloat().contains (rig.sourcePosition (source))) << source;
    }
}
