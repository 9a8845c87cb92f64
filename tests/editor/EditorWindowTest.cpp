// SPDX-License-Identifier: GPL-3.0-or-later
// The editor in a real top-level window, driven by real X input through
// xdotool. Needs a display: ctest runs it under xvfb-run (see CMakeLists.txt);
// elsewhere it skips.
#include "EditorInternals.h"
#include "EditorRig.h"
#include "RealWindow.h"
#include "ShownEditorRig.h"

#include <TestOutput.h>
#include <editor/panner/PannerSourceHandle.h>
#include <lookandfeel/Theme.h>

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

/** Sends a key that moves the focus, and waits until the focus has moved (late on a busy display).
    A key the display gave to no window while it was handing the keyboard over is sent once more. */
void moveFocus (const juce::String& key)
{
    constexpr int kAttempts = 2;
    constexpr int kPatienceMs = 2000;

    const auto* before = juce::Component::getCurrentlyFocusedComponent();
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        input ("key " + key);
        if (pumpUntil ([before] { return juce::Component::getCurrentlyFocusedComponent() != before; }, kPatienceMs))
            return;
    }
}

juce::String focusedTitle()
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr ? focused->getTitle() : juce::String ("(nothing)");
}

/** Whether a pixel of the focus colour lies in `area` of `image`. */
bool showsFocusColour (const juce::Image& image, juce::Rectangle<int> area)
{
    constexpr int kCloseEnough = 60; // summed over the channels: the ring's core, not its antialiased edge
    const auto target = orvane::Theme::focus;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - target.getRed()) + std::abs (c.getGreen() - target.getGreen()) +
                    std::abs (c.getBlue() - target.getBlue()) <
                kCloseEnough)
                return true;
        }
    return false;
}

/** The band just above a control where its ring runs, in the window's pixels. */
juce::Rectangle<int> bandAbove (const juce::Component& window, const juce::Component& control)
{
    const auto box = window.getLocalArea (&control, control.getLocalBounds());
    return { box.getCentreX() - 10, box.getY() - 8, 20, 8 };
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

TEST (EditorWindow, TabWalksTheControlsInOrderAndRealKeysNudgeTheFocusedOne)
{
    if (const auto why = whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    ShownEditorRig rig;
    auto& editor = *rig.editor;
    auto& controls = orvane::EditorInternals::controls (editor);
    const auto order = editor.focusOrder();
    ASSERT_TRUE (rig.focus (*order.front()));

    juce::StringArray walked { focusedTitle() };
    for (size_t i = 1; i < order.size(); ++i)
    {
        moveFocus ("Tab");
        walked.add (focusedTitle());
    }
    const juce::StringArray expected { "Previous preset",
                                       "Preset",
                                       "Next preset",
                                       "Save preset",
                                       "Upmix mode",
                                       "A/B compare",
                                       "Menu",
                                       "Keep L/R",
                                       "Meters",
                                       "Goniometer",
                                       "Divergence",
                                       "Tilt",
                                       "Height",
                                       "Ambiance",
                                       "LFE gain",
                                       "LFE mode",
                                       "Cutoff",
                                       "Output",
                                       "Front left and right (L/R)",
                                       "Centre (C)",
                                       "Side surrounds (Ls/Rs)",
                                       "Rear surrounds (Lrs/Rrs)",
                                       "Top front left and right (Ltf/Rtf)",
                                       "Top back left and right (Ltb/Rtb)" };
    EXPECT_EQ (walked.joinIntoString (" | "), expected.joinIntoString (" | "));

    moveFocus ("Tab");
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.front()) << "Tab wraps round";
    moveFocus ("shift+Tab");
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.back()) << "and Shift+Tab back";
    for (int i = 0; i < 6; ++i)
        moveFocus ("shift+Tab");
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &controls.outGainSlider);
    EXPECT_EQ (orvane::EditorInternals::focusRing (editor).target(), &controls.outGainSlider);

    rig.settle ({ { "out_gain", -6.0f } });
    input ("key Left");
    EXPECT_FLOAT_EQ (rig.param ("out_gain"), -7.0f);
    input ("key shift+Right");
    EXPECT_NEAR (rig.param ("out_gain"), -6.9f, 1.0e-4f);
    input ("key Home");
    EXPECT_FLOAT_EQ (rig.param ("out_gain"), 0.0f);
    EXPECT_EQ (rig.trace ("out_gain"), "[v][v][v]");
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &controls.outGainSlider) << "keys keep the focus";

    // On to the first pair, whose angle the arrows turn.
    moveFocus ("Tab");
    const auto angle = orvane::EditorInternals::panner (editor).pairAngle ("L/R");
    const float correl = rig.param ("Correl-LR");
    input ("key Right");
    EXPECT_NEAR (orvane::EditorInternals::panner (editor).pairAngle ("L/R"), std::round (angle) + 5.0, 1.0e-3);
    EXPECT_GT (rig.param ("Correl-LR"), correl);
}

TEST (EditorWindow, TheFocusRingFollowsTheKeyboardNotTheMouse)
{
    if (const auto why = whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    ShownEditorRig rig;
    auto& editor = *rig.editor;
    auto& controls = orvane::EditorInternals::controls (editor);
    const auto& ring = orvane::EditorInternals::focusRing (editor);
    const auto tab = juce::KeyPress (juce::KeyPress::tabKey);

    const auto unfocused = editor.createComponentSnapshot (editor.getLocalBounds());
    ASSERT_TRUE (rig.focus (controls.lfeFreqSlider));
    EXPECT_EQ (ring.target(), nullptr) << "no ring before the keyboard moves the focus";

    rig.press (tab);
    pumpUntil ([&] { return ring.target() != nullptr; }); // the desktop reports a focus change later
    ASSERT_EQ (ring.target(), &controls.outGainSlider);
    const auto onOutput = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (writeTestPicture (onOutput, "focus-ring-strip.png"));
    EXPECT_FALSE (showsFocusColour (unfocused, bandAbove (editor, controls.outGainSlider)));
    EXPECT_TRUE (showsFocusColour (onOutput, bandAbove (editor, controls.outGainSlider)));
    EXPECT_FALSE (showsFocusColour (onOutput, bandAbove (editor, controls.lfeFreqSlider))) << "only the focused one";

    // The panner rings both sources of the focused pair.
    for (int i = 0; i < 3; ++i)
        rig.press (tab);
    ASSERT_EQ (focusedTitle(), "Side surrounds (Ls/Rs)");
    EXPECT_EQ (ring.target(), nullptr) << "the panner draws a pair's ring";
    const auto onPair = editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (writeTestPicture (onPair, "focus-ring-panner.png"));
    auto& panner = orvane::EditorInternals::panner (editor);
    for (const char* name : { "Ls", "Rs", "L" })
    {
        SCOPED_TRACE (name);
        // Round the disc, beyond its hover ring: left, right, above and below.
        const auto centre = editor.getLocalPoint (&panner, rig.sourcePosition (name)).roundToInt();
        const auto reach = juce::roundToInt ((13.0f + 6.5f) * orvane::HalcyraAudioProcessorEditor::kScale);
        bool ringed = false;
        for (const auto offset : { juce::Point<int> (reach, 0), juce::Point<int> (-reach, 0),
                                   juce::Point<int> (0, reach), juce::Point<int> (0, -reach) })
            ringed = ringed || showsFocusColour (onPair, juce::Rectangle<int> (3, 3).withCentre (centre + offset));
        EXPECT_EQ (ringed, juce::String (name) != "L");
    }

    // An off pair has no discs to ring: its legend row is ringed instead.
    rig.settle ({ { "weight-LrsRrs", -70.0f } });
    rig.press (tab);
    ASSERT_EQ (focusedTitle(), "Rear surrounds (Lrs/Rrs)");
    const auto onOffPair = editor.createComponentSnapshot (editor.getLocalBounds());
    for (const auto& row : panner.legendRows())
    {
        SCOPED_TRACE (row.name);
        const auto box = editor.getLocalArea (&panner, row.bounds).toNearestInt();
        EXPECT_EQ (showsFocusColour (onOffPair, box.withHeight (3)), row.name == "Lrs/Rrs");
    }

    // A click focuses the slider it lands on, without a ring.
    input (moveTo (centreOf (controls.spreadSlider)) + " click 1");
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &controls.spreadSlider);
    EXPECT_EQ (ring.target(), nullptr);
}
