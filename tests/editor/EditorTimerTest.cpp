#include "EditorRig.h"

#include <gtest/gtest.h>

namespace
{
/** Publishes `count` points as the audio thread would: point n is (n, -n). */
void publish (SimpleGainAudioProcessor& p, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto n = p.scopePointsWritten.load();
        const auto w = (size_t) p.scopeWriteIndex.load();
        p.scopeLeft[w] = (float) n;
        p.scopeRight[w] = -(float) n;
        p.scopeWriteIndex = (int) ((w + 1) % SimpleGainAudioProcessor::kScopeSize);
        p.scopePointsWritten = n + 1;
    }
}

/** The mids the last `count` goniometer writes carried, oldest first (mid of (n, -n) is 0, side is n). */
std::vector<float> lastSides (const PannerComponent& panner, int count)
{
    std::vector<float> sides;
    const int size = (int) panner.goniometerPoints.size();
    for (int i = count; i > 0; --i)
        sides.push_back (panner.goniometerPoints[(size_t) ((panner.goniometerWritePos - i + size) % size)].y);
    return sides;
}

std::vector<float> range (float first, int count, float step = 1.0f)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
        v.push_back (first + step * (float) i);
    return v;
}
} // namespace

TEST (EditorTimer, GoniometerTakesWhatIsWaitingAndThinsLargeBatches)
{
    EditorRig rig;
    auto& panner = rig.editor->panner;
    const int start = panner.goniometerWritePos;

    publish (rig.processor, 40);
    rig.tick();
    EXPECT_EQ (panner.goniometerWritePos - start, 40);
    EXPECT_EQ (lastSides (panner, 40), range (0.0f, 40));
    EXPECT_EQ (panner.goniometerBrightness[(size_t) start], 1.0f);
    EXPECT_EQ (rig.processor.scopeReadIndex.load(), 40);

    // 300 waiting: 256 now, every 8th of them shown; the other 44 next tick.
    publish (rig.processor, 300);
    rig.tick();
    EXPECT_EQ (panner.goniometerWritePos - start, 72);
    EXPECT_EQ (lastSides (panner, 32), range (40.0f, 32, 8.0f));
    rig.tick();
    EXPECT_EQ (panner.goniometerWritePos - start, 116);
    EXPECT_EQ (lastSides (panner, 44), range (296.0f, 44));

    rig.tick();
    EXPECT_EQ (panner.goniometerWritePos - start, 116) << "nothing waiting, nothing added";
}

TEST (EditorTimer, GoniometerReadsAcrossTheEndOfTheRing)
{
    SimpleGainAudioProcessor processor;
    publish (processor, 2040);
    HoldableEditor editor (processor);
    editor.panner.goniometerWritePos = 510;

    publish (processor, 20);
    editor.timerCallback();
    EXPECT_EQ (processor.scopeReadIndex.load(), 12);
    EXPECT_EQ (editor.panner.goniometerWritePos, 18) << "the panner's ring wraps too";
    EXPECT_EQ (lastSides (editor.panner, 20), range (2040.0f, 20));
}

TEST (EditorTimer, GoniometerNeverReplaysStalePoints)
{
    SimpleGainAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    publish (processor, 1500);

    HoldableEditor editor (processor);  // opened late
    const int start = editor.panner.goniometerWritePos;
    editor.timerCallback();
    EXPECT_EQ (editor.panner.goniometerWritePos, start) << "points from before the editor opened";

    processor.prepareToPlay (96000.0, 64);
    editor.timerCallback();
    EXPECT_EQ (editor.panner.goniometerWritePos, start) << "a new prepare replays nothing";

    // A reader ahead of the writer starts at the writer.
    processor.scopePointsWritten = processor.scopePointsWritten.load() - 100;
    editor.timerCallback();
    EXPECT_EQ (editor.panner.goniometerWritePos, start);
    publish (processor, 5);
    editor.timerCallback();
    EXPECT_EQ (editor.panner.goniometerWritePos, start + 5);
}

TEST (EditorTimer, GoniometerFarBehindKeepsOnlyTheNewestPoints)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const int start = e.panner.goniometerWritePos;

    e.goniometerToggle.setToggleState (false, juce::sendNotificationSync);
    publish (rig.processor, 5000);
    rig.tick();
    EXPECT_EQ (rig.processor.scopeReadIndex.load(), 0) << "a paused feed neither reads nor advances";
    EXPECT_EQ (e.panner.goniometerWritePos, start);

    e.goniometerToggle.setToggleState (true, juce::sendNotificationSync);
    rig.tick();
    EXPECT_EQ (e.panner.goniometerWritePos - start, 32);
    EXPECT_EQ (lastSides (e.panner, 32), range (5000.0f - 256.0f, 32, 8.0f));
    EXPECT_EQ (rig.processor.scopeReadIndex.load(), 5000 % 2048);
}

TEST (EditorTimer, MetersAndGoniometerToggles)
{
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_TRUE (e.metersToggle.getToggleState());
    EXPECT_TRUE (e.goniometerToggle.getToggleState());

    e.metersToggle.setToggleState (false, juce::sendNotificationSync);
    e.goniometerToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (e.panner.showMeters);
    EXPECT_FALSE (e.panner.showGoniometer);
    EXPECT_FALSE (e.panner.goniometerFeed);
    EXPECT_EQ (rig.totalWrites(), 0);
}

TEST (EditorTimer, SpeakerLevelsReachThePanner)
{
    EditorRig rig;
    rig.processor.speakerLevels[2] = 1.0f;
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
    rig.clearWrites();
    rig.tick();

    EXPECT_NEAR (e.heightSlider.getValue(), -40.0, 1e-4);
    EXPECT_EQ (e.lfeModeBox.getText(), "Full No Sub");
    EXPECT_FALSE (e.keepLRToggle.getToggleState());
    EXPECT_NEAR (e.ambianceSlider.getValue(), -0.5, 1e-4);
    EXPECT_NEAR (rig.source ("Ls").gainDb, e.rowLsRs.weightSlider.getValue(), 1e-3);
    EXPECT_EQ (rig.labelOf (e.spreadSlider).getText(), juce::String::charToString ((juce::juce_wchar) 0x2212) + "12.5"
                                                           + juce::String::charToString ((juce::juce_wchar) 0x00b0));
    EXPECT_EQ (rig.totalWrites(), 0) << "bringing the controls up to date writes nothing";

    // With no parameter changing, a tick leaves a control the user set aside alone.
    e.heightSlider.setValue (-10.0, juce::dontSendNotification);
    rig.tick();
    EXPECT_EQ (e.heightSlider.getValue(), -10.0);
}

TEST (EditorTimer, AControlUnderTheMouseCatchesUpOnceReleased)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.tick();

    e.held = &e.heightSlider;
    const double before = e.heightSlider.getValue();
    rig.automate ("height_level", -33.0f);
    rig.tick();
    EXPECT_EQ (e.heightSlider.getValue(), before) << "automation does not move a slider under the mouse";
    rig.tick();

    e.held = nullptr;
    rig.tick();
    EXPECT_NEAR (e.heightSlider.getValue(), -33.0, 1e-4) << "shown on the first tick after the release";
    EXPECT_EQ (rig.totalWrites(), 1);
}

TEST (EditorTimer, ThePannerUnderTheMouseCatchesUpOnceReleased)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.tick();

    e.held = &e.panner;
    rig.automate ("weight-LR", -30.0f);
    rig.tick();
    EXPECT_NEAR (e.rowLR.weightSlider.getValue(), -30.0, 1e-4) << "the hidden sliders still follow";
    EXPECT_NEAR (rig.source ("L").gainDb, 0.0, 1e-3) << "the panner keeps its own display";

    e.held = nullptr;
    rig.tick();
    EXPECT_NEAR (rig.source ("L").gainDb, -30.0, 1e-3);
}

TEST (EditorTimer, ALabelBeingEditedIsNotRewritten)
{
    EditorRig rig;
    auto& label = rig.labelOf (rig.editor->outGainSlider);
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());

    rig.automate ("out_gain", -9.0f);
    rig.tick();
    EXPECT_EQ (label.getText(), "0.0 dB");

    label.hideEditor (true);
    rig.tick();
    EXPECT_EQ (label.getText(), juce::String::charToString ((juce::juce_wchar) 0x2212) + "9.0 dB");
}
