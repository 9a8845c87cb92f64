// SPDX-License-Identifier: GPL-3.0-or-later
// Keys on the focused control, delivered through the window as the framework
// delivers them. Needs a display: ctest runs it under xvfb-run (see
// CMakeLists.txt); elsewhere it skips.
#include "EditorInternals.h"
#include "ShownEditorRig.h"

#include <editor/panner/PannerSourceHandle.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using orvane::EditorInternals;
using Find = std::function<juce::Component&(orvane::HalcyraAudioProcessorEditor&)>;

const juce::KeyPress kLeft (juce::KeyPress::leftKey), kRight (juce::KeyPress::rightKey), kUp (juce::KeyPress::upKey),
    kDown (juce::KeyPress::downKey), kHome (juce::KeyPress::homeKey), kDelete (juce::KeyPress::deleteKey);

// Keeps only the key code of `key`: modifiers it already had are replaced, not added to, and its
// text character becomes 0.
juce::KeyPress with (int mods, const juce::KeyPress& key)
{
    return { key.getKeyCode(), juce::ModifierKeys (mods), 0 };
}

constexpr auto kShift = juce::ModifierKeys::shiftModifier;
// The framework's command modifier is Ctrl on Windows and Linux and the Command key on macOS.
constexpr auto kCtrl = juce::ModifierKeys::commandModifier;

// Takes a pointer to member and applies it to the editor passed in later, so the case table can be
// built before any editor exists.
Find strip (juce::Slider orvane::ControlStrip::*slider)
{
    return [slider] (orvane::HalcyraAudioProcessorEditor& e) -> juce::Component&
    {
        return EditorInternals::controls (e).*slider;
    };
}

// The lambda keeps the bare `name` pointer, so callers must pass text that outlives it, such as a
// literal. An unknown name throws when the control is looked up, not when the table is built.
Find pair (const char* name)
{
    return [name] (orvane::HalcyraAudioProcessorEditor& e) -> juce::Component&
    {
        for (const auto& handle : EditorInternals::panner (e).sourceHandles())
            if (handle->pairName == name)
                return *handle;
        throw std::logic_error ("no such pair");
    };
}

Find lfeMode()
{
    return [] (orvane::HalcyraAudioProcessorEditor& e) -> juce::Component&
    {
        return EditorInternals::controls (e).lfeModeBox;
    };
}

Find keepLR()
{
    return [] (orvane::HalcyraAudioProcessorEditor& e) -> juce::Component&
    {
        return EditorInternals::controls (e).keepLRToggle;
    };
}

using Read = std::function<double (EditorRig&)>;

// Reads the stored parameter itself, which suits controls whose value no macro shifts on the way
// to the screen.
Read param (const char* id)
{
    return [id] (EditorRig& rig)
    {
        return (double) rig.param (id);
    };
}

// A pair's base parameters pass through the macros, so its angle and level read as the panner shows them.
Read angleOf (const char* pairName)
{
    return [pairName] (EditorRig& rig)
    {
        return EditorInternals::panner (*rig.editor).pairAngle (pairName);
    };
}

Read levelOf (const char* pairName)
{
    return [pairName] (EditorRig& rig)
    {
        return EditorInternals::panner (*rig.editor).groupDb (pairName);
    };
}

/** Parameter `id` set to `before`, a key on a control, and what `read` then shows; an empty trace means `id` was not written. */
struct NudgeCase
{
    const char* name;
    Find control;
    const char* id;
    // Set just before the key is pressed, so `after` can be worked out from it.
    float before;
    juce::KeyPress key;
    Read read;
    // Either the value `read` must show or, with `byStep`, the distance it must have moved.
    double after;
    // The default is one write in a gesture of its own. The comparison is exact, so a key that
    // writes twice fails.
    const char* trace = "[v]";
    bool byStep = false; // `after` is a step from what `read` showed, kept to the panner's 0.1 dB
};

// Macros move a pair's level off its base value; a step goes from where the panner shows it.
constexpr bool kStep = true;
} // namespace

TEST (EditorKeys, ArrowsNudgeInCoarseOrFineStepsAndHomeReturnsEachAsOneEdit)
{
    if (const auto why = realwindow::whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    using CS = orvane::ControlStrip;
    const auto ls = pair ("Ls/Rs");
    // Output moves by 1 dB, or 0.1 with Shift; cutoff by 10 Hz, or 1. At the top of its range a
    // key is still taken but writes nothing, hence the empty trace. The pair angles fit a start of
    // 0.3 * 180 = 54 degrees, with a coarse step of 5 to 59 and a fine step of 1 to 53. A pair's
    // level has a gap between -40 dB, the lowest it plays at, and off, which reads as -70.
    const NudgeCase cases[] = {
        { "Output up", strip (&CS::outGainSlider), "out_gain", -6.0f, kRight, param ("out_gain"), -5.0 },
        { "Output fine", strip (&CS::outGainSlider), "out_gain", -6.0f, with (kShift, kLeft), param ("out_gain"),
          -6.1 },
        { "Output Home", strip (&CS::outGainSlider), "out_gain", -6.0f, kHome, param ("out_gain"), 0.0 },
        { "Output Delete", strip (&CS::outGainSlider), "out_gain", -6.0f, kDelete, param ("out_gain"), 0.0 },
        { "Output at its top", strip (&CS::outGainSlider), "out_gain", 6.0f, kUp, param ("out_gain"), 6.0, "" },
        { "Divergence", strip (&CS::spreadSlider), "ui_spread", 0.0f, kUp, param ("ui_spread"), 1.0 },
        { "Divergence fine", strip (&CS::spreadSlider), "ui_spread", 0.0f, with (kShift, kDown), param ("ui_spread"),
          -0.1 },
        { "Tilt", strip (&CS::tiltSlider), "ui_tilt", 0.0f, kUp, param ("ui_tilt"), 0.05 },
        { "Height", strip (&CS::heightSlider), "height_level", 0.0f, kLeft, param ("height_level"), -1.0 },
        { "Ambiance", strip (&CS::ambianceSlider), "ambiance", 0.5f, kUp, param ("ambiance"), 0.525 },
        { "LFE gain", strip (&CS::lfeGainSlider), "lfe_gain", -10.0f, kUp, param ("lfe_gain"), -9.0 },
        { "Cutoff", strip (&CS::lfeFreqSlider), "lfe_freq", 120.0f, kLeft, param ("lfe_freq"), 110.0 },
        { "Cutoff fine", strip (&CS::lfeFreqSlider), "lfe_freq", 120.0f, with (kShift, kRight), param ("lfe_freq"),
          121.0 },
        { "LFE mode, the box's own arrows", lfeMode(), "lfe_mode", 0.0f, kDown, param ("lfe_mode"), 1.0 },
        { "LFE mode Home", lfeMode(), "lfe_mode", 2.0f, kHome, param ("lfe_mode"), 0.0 },
        { "Keep L/R Home", keepLR(), "keep_LR", 0.0f, kHome, param ("keep_LR"), 1.0 },
        { "pair angle", ls, "Correl-LsRs", 0.3f, kRight, angleOf ("Ls/Rs"), 59.0 },
        { "pair angle fine", ls, "Correl-LsRs", 0.3f, with (kShift, kLeft), angleOf ("Ls/Rs"), 53.0 },
        { "pair level with Ctrl", ls, "weight-LsRs", -9.0f, with (kCtrl, kUp), levelOf ("Ls/Rs"), 1.0, "[v]", kStep },
        { "pair level fine", ls, "weight-LsRs", -9.0f, with (kCtrl | kShift, kDown), levelOf ("Ls/Rs"), -0.1, "[v]",
          kStep },
        { "an off pair comes on at -40 dB", ls, "weight-LsRs", -70.0f, with (kCtrl, kUp), levelOf ("Ls/Rs"), -40.0 },
        { "a step down from -40 dB is off", ls, "weight-LsRs", -41.0f, with (kCtrl, kDown), levelOf ("Ls/Rs"), -70.0 },
        { "a step down stops at -40 dB first", ls, "weight-LsRs", -39.5f, with (kCtrl, kDown), levelOf ("Ls/Rs"),
          -40.0 },
        { "the centre's plain Up is its level", pair ("C"), "weight-C", -10.0f, kUp, levelOf ("C"), 1.0, "[v]", kStep },
        { "the centre's Left too", pair ("C"), "weight-C", -10.0f, with (kShift, kLeft), levelOf ("C"), -0.1, "[v]",
          kStep },
        { "pair Home returns to the default", ls, "Correl-LsRs", 0.3f, kHome, param ("Correl-LsRs"), 0.75 },
    };

    ShownEditorRig rig;
    auto& editor = *rig.editor;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The rig is shared, so the first call undoes what earlier cases did to these three
        // parameters. The second must follow it, because a case may start one of them elsewhere,
        // as "Output at its top" does.
        rig.settle ({ { "out_gain", -6.0f }, { "Correl-LsRs", 0.3f }, { "weight-LsRs", -9.0f } });
        rig.settle ({ { c.id, c.before } });

        // Has to be worked out before the key is pressed, since `read` gives the live value. If
        // the panner shows -8.73 dB, a step of 1 gives -7.73, which is rounded to -7.7.
        const auto expected = c.byStep ? std::round ((c.read (rig) + c.after) * 10.0) / 10.0 : c.after;
        auto& control = c.control (editor);
        ASSERT_TRUE (rig.focus (control));

        EXPECT_TRUE (rig.press (c.key)) << "the control took its key";
        // Checked before the tick, so the write must come from the key press itself.
        EXPECT_EQ (rig.trace (c.id), c.trace);
        // Lets the editor take up the new parameter before the panner's angle or level is read.
        rig.tick();
        EXPECT_NEAR (c.read (rig), expected, 1.0e-4);
    }
}

TEST (EditorKeys, EveryKeyOfARunIsAnEditOfItsOwn)
{
    if (const auto why = realwindow::whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    ShownEditorRig rig;
    rig.settle ({ { "out_gain", -6.0f }, { "weight-LsRs", -9.0f } });

    ASSERT_TRUE (rig.focus (EditorInternals::controls (*rig.editor).outGainSlider));
    // Unlike a burst of wheel turns, which shares one gesture, three presses must give three. Each
    // adds 1 dB, so -6 ends at -3.
    for (int i = 0; i < 3; ++i)
        rig.press (kRight);
    EXPECT_EQ (rig.trace ("out_gain"), "[v][v][v]");
    EXPECT_FLOAT_EQ (rig.param ("out_gain"), -3.0f);

    ASSERT_TRUE (rig.focus (pair ("Ls/Rs") (*rig.editor)));
    for (int i = 0; i < 3; ++i)
        rig.press (with (kCtrl, kDown));
    EXPECT_EQ (rig.trace ("weight-LsRs"), "[v][v][v]");
    // Reads the base parameter, not the level on show: three steps of 1 dB down from -9 give -12.
    EXPECT_NEAR (rig.param ("weight-LsRs"), -12.0f, 1.0e-4f);
}

TEST (EditorKeys, KeysAControlDoesNotUseTravelOnToTheWindow)
{
    if (const auto why = realwindow::whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    /** Stands for the window's own shortcuts: it takes every key that reaches the window. */
    struct WindowKeys : juce::KeyListener
    {
        juce::Array<juce::KeyPress> seen;
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override
        {
            // Records the key and returns true, which ends its journey: the framework asks a
            // component's listeners before the component's own keyPressed, so the editor's
            // shortcuts do not run and write nothing.
            seen.add (key);
            return true;
        }
    };

    ShownEditorRig rig;
    WindowKeys window;
    rig.editor->addKeyListener (&window);

    const std::pair<const char*, Find> focused[] = {
        { "a strip slider", strip (&orvane::ControlStrip::outGainSlider) },
        { "a pair", pair ("Ls/Rs") },
        { "the centre", pair ("C") },
        { "the LFE mode box", lfeMode() },
        { "Keep L/R", keepLR() },
    };
    // Sent in turn to each focused control; none of them may take any of these.
    const juce::KeyPress shortcuts[] = {
        juce::KeyPress ('z', kCtrl, 0), juce::KeyPress ('z', kCtrl | kShift, 0),        juce::KeyPress ('y', kCtrl, 0),
        juce::KeyPress ('b', kCtrl, 0), with (juce::ModifierKeys::altModifier, kRight),
    };

    for (const auto& [name, find] : focused)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (rig.focus (find (*rig.editor)));
        // Cleared once the focus has moved, so only what the shortcuts cause is counted.
        rig.clearWrites();
        window.seen.clear();

        for (const auto& key : shortcuts)
            rig.press (key);

        // Counts the keys that got through: a control that took one for itself would leave the
        // number short.
        EXPECT_EQ (window.seen.size(), (int) std::size (shortcuts));
        EXPECT_EQ (rig.totalWrites(), 0);
    }

    // Ctrl with the arrows is a pair's level, and nothing on a strip slider: there it travels on.
    ASSERT_TRUE (rig.focus (strip (&orvane::ControlStrip::outGainSlider) (*rig.editor)));
    // The count starts afresh, so it covers only the one key pressed next.
    window.seen.clear();
    rig.press (with (kCtrl, kRight));
    EXPECT_EQ (window.seen.size(), 1);

    // `window` is declared after `rig` and so is destroyed first; the editor must not be left with
    // a pointer to it.
    rig.editor->removeKeyListener (&window);
}

TEST (EditorKeys, TabFromTheWindowItselfEntersTheControls)
{
    if (const auto why = realwindow::whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    ShownEditorRig rig;
    auto& editor = *rig.editor;
    // Tab from the window has to land on the first of this order and Shift+Tab on the last.
    const auto order = editor.focusOrder();

    // As a window does that hears its shortcuts while no control has the focus.
    editor.setWantsKeyboardFocus (true);
    ASSERT_TRUE (rig.focus (editor));
    rig.press (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.front());
    // The ring has to move together with the focus, without waiting for a tick.
    EXPECT_EQ (EditorInternals::focusRing (editor).target(), order.front());

    // The focus goes back to the window first; otherwise Shift+Tab would start from the control
    // that Tab has just reached.
    ASSERT_TRUE (rig.focus (editor));
    rig.press (with (kShift, juce::KeyPress (juce::KeyPress::tabKey)));
    // Gives the focus time to arrive through the message loop. The check that follows still
    // decides the result if the wait runs out.
    pumpUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() == order.back(); });
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order.back());
}
