// SPDX-License-Identifier: GPL-3.0-or-later
// The editor in a real top-level window, driven by real X input through
// xdotool. Needs a display: ctest runs it under xvfb-run (see CMakeLists.txt);
// elsewhere it skips.
#include "EditorInternals.h"
#include "EditorRig.h"
#include "RealWindow.h"

#include <TestOutput.h>

#include <gtest/gtest.h>

using namespace realwindow;

namespace
{
/** Sends real input, then lets the window handle it and the timer tick. */
void input (const juce::String& args)
{
    ASSERT_TRUE (xdotool (args)) << args.toStdString();
    pumpMessages (150);
}
} // namespace

TEST (EditorWindow, RealMouseAndKeyboard)
{
    if (const auto why = whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    EditorRig rig;
    auto& editor = *rig.editor;
    show (editor);
    ASSERT_TRUE (editor.isShowing());

    // A panner source dragged further round towards the rear.
    const auto centre = orvane::EditorInternals::panner (editor).geometry().getCentre();
    const auto ls = rig.sourcePosition ("Ls");
    const auto from = screenPoint (orvane::EditorInternals::panner (editor), ls);
    const auto to =
        screenPoint (orvane::EditorInternals::panner (editor), centre + (ls - centre).rotatedAboutOrigin (-0.35f));
    const float correlBefore = rig.param ("Correl-LsRs");
    input (moveTo (from) + " mousedown 1");
    for (int step = 1; step <= 5; ++step)
        input (moveTo (from + (to - from) * step / 5));
    input ("mouseup 1");
    EXPECT_GT (rig.param ("Correl-LsRs"), correlBefore + 0.05f) << "Ls moved towards the rear";
    EXPECT_NEAR (orvane::EditorInternals::controls (editor).rowLsRs.correlSlider.getValue(),
                 -180.0 * rig.param ("Correl-LsRs"), 0.5);

    // The height slider dragged past its left end.
    auto& height = orvane::EditorInternals::controls (editor).heightSlider;
    const auto thumb =
        screenPoint (height, { (float) height.getPositionOfValue (height.getValue()), height.getHeight() * 0.5f });
    const auto leftEnd = screenPoint (height, { 0.0f, height.getHeight() * 0.5f });
    input (moveTo (thumb) + " mousedown 1");
    input (moveTo ((thumb + leftEnd) / 2));
    input (moveTo (leftEnd - juce::Point<int> (20, 0)));
    input ("mouseup 1");
    EXPECT_EQ (rig.param ("height_level"), -70.0f);

    // A double-click returns the output gain to its default.
    rig.automate ("out_gain", -12.0f);
    pumpMessages (100);
    input (moveTo (centreOf (orvane::EditorInternals::controls (editor).outGainSlider)) +
           " click --repeat 2 --delay 60 1");
    EXPECT_EQ (rig.param ("out_gain"), 0.0f);

    // A value typed into the LFE level's label.
    input (moveTo (centreOf (rig.labelOf (orvane::EditorInternals::controls (editor).lfeGainSlider))) +
           " click --repeat 2 --delay 60 1");
    input ("type --delay 40 -- -6.5");
    input ("key Return");
    EXPECT_EQ (rig.param ("lfe_gain"), -6.5f);
    pumpMessages (100);
    EXPECT_EQ (rig.labelOf (orvane::EditorInternals::controls (editor).lfeGainSlider).getText(),
               juce::String::charToString ((juce::juce_wchar) 0x2212) + "6.5 dB");

    const auto shot = testOutputFolder().getChildFile ("editor-window.png");
    shot.deleteFile();
    EXPECT_EQ (std::system (("import -window root -crop 888x720+0+0 " + shot.getFullPathName().quoted()).toRawUTF8()),
               0);
    EXPECT_TRUE (shot.existsAsFile());

    editor.removeFromDesktop();
}
