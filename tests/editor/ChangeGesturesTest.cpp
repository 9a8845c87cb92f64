// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"

#include <MessagePump.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace
{
using orvane::EditorInternals;
using Action = std::function<void (EditorRig&)>;

// Longer than the wheel's rest, so a burst's gesture has ended.
constexpr int kWheelRestedMs = 450;

// The helpers take the rig and look the part up on each call, because a test may destroy the
// editor and a kept reference would then dangle.
orvane::ControlStrip& controls (EditorRig& rig)
{
    return EditorInternals::controls (*rig.editor);
}
orvane::PannerComponent& panner (EditorRig& rig)
{
    return EditorInternals::panner (*rig.editor);
}

// Calls the component's own handler directly, so the event reaches `c` without a window, a hit
// test or the real mouse. `mods` counts for the press alone; drag and lift send none.
void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = {})
{
    c.mouseDown (mouseEventAt (c, at, mods));
}
void drag (juce::Component& c, juce::Point<float> to)
{
    c.mouseDrag (mouseEventAt (c, to));
}
void lift (juce::Component& c, juce::Point<float> at)
{
    c.mouseUp (mouseEventAt (c, at));
}

// Sends separate wheel events and pumps no messages between them, so a gesture that ends on the
// wheel's rest is still open when this returns.
void wheel (juce::Component& c, juce::Point<float> at, float deltaY, int turns)
{
    for (int i = 0; i < turns; ++i)
    {
        juce::Thread::sleep (2); // a slider drops a second wheel event with the same time stamp
        c.mouseWheelMove (mouseEventAt (c, at), { 0.0f, deltaY, false, false, false });
    }
}

// A slider is 85 by 22 in its own coordinates.
void dragSlider (juce::Slider& s)
{
    // The button stays down afterwards: the caller has to call liftSlider or end the gesture some
    // other way, as by closing the editor.
    press (s, { 10.0f, 11.0f });
    drag (s, { 30.0f, 11.0f });
    drag (s, { 60.0f, 11.0f });
}

// Releases at x = 60, the point of dragSlider's last move, so after a plain dragSlider the release
// brings no new position.
void liftSlider (juce::Slider& s)
{
    lift (s, { 60.0f, 11.0f });
}

// Turns the point by 0.4 radians (about 23 degrees) around the panner's centre and brings it to
// 0.7 of its distance: a source 100 pixels out ends 70 pixels out. Changing both angle and
// distance makes one drag write both the pair's Correl and weight parameters.
juce::Point<float> rotatedInwards (EditorRig& rig, juce::Point<float> from)
{
    const auto centre = panner (rig).geometry().getCentre();
    return centre + (from - centre).rotatedAboutOrigin (-0.4f) * 0.7f;
}

// The start point is read once, before the press, and the target is worked out from it, since the
// source's position can change as soon as the drag writes.
void pressSourceAndDrag (EditorRig& rig, const char* source)
{
    const auto from = rig.sourcePosition (source);
    press (panner (rig), from);
    drag (panner (rig), rotatedInwards (rig, from));
}

/** One user action: `start` leaves it under way, `finish` (if any) ends it. */
struct ActionCase
{
    const char* name;
    Action start;
    Action finish; // null: a single write, bracketed on its own
    // Exactly the parameters the action writes: one missing here fails just like one too many, as
    // expectTraces compares the whole set.
    std::vector<juce::String> ids;
};

// The lambdas capture nothing and get their rig as an argument, so each test can run each case on
// a fresh rig. Cases with a `finish` keep their gesture open after `start`, either until the mouse
// is lifted or until the wheel has rested.
std::vector<ActionCase> actionCases()
{
    return {
        { "drag the output slider",
          [] (EditorRig& r) { dragSlider (controls (r).outGainSlider); },
          [] (EditorRig& r) { liftSlider (controls (r).outGainSlider); },
          { "out_gain" } },
        { "drag the spread slider",
          [] (EditorRig& r) { dragSlider (controls (r).spreadSlider); },
          [] (EditorRig& r) { liftSlider (controls (r).spreadSlider); },
          { "ui_spread" } },
        { "wheel over the output slider",
          [] (EditorRig& r) {
              // The three turns must share one gesture: the tests' pattern accepts "[vvv]" but not
              // "[v][v][v]".
              wheel (controls (r).outGainSlider, { 40.0f, 11.0f }, 0.1f, 3);
          },
          [] (EditorRig&) { pumpMessages (kWheelRestedMs); },
          { "out_gain" } },
        { "drag a source in the panner",
          [] (EditorRig& r) { pressSourceAndDrag (r, "Ls"); },
          [] (EditorRig& r) { lift (panner (r), rotatedInwards (r, r.sourcePosition ("Ls"))); },
          { "Correl-LsRs", "weight-LsRs" } },
        { "wheel over a source",
          [] (EditorRig& r) { wheel (panner (r), r.sourcePosition ("Ls"), -0.1f, 3); },
          [] (EditorRig&) { pumpMessages (kWheelRestedMs); },
          { "weight-LsRs" } },
        { "double-click a source",
          [] (EditorRig& r)
          {
              // The double-click arrives while the press still holds the button, so the reset's
              // writes belong to a gesture that stays open until the lift in `finish`.
              press (panner (r), r.sourcePosition ("Ls"));
              panner (r).mouseDoubleClick (mouseEventAt (panner (r), r.sourcePosition ("Ls"), {}, 2));
          },
          [] (EditorRig& r) { lift (panner (r), r.sourcePosition ("Ls")); },
          { "Correl-LsRs", "weight-LsRs" } },
        { "double-click the output slider",
          [] (EditorRig& r) {
              // No press comes first, so here the reset must open and close a gesture by itself.
              controls (r).outGainSlider.mouseDoubleClick (
                  mouseEventAt (controls (r).outGainSlider, { 40.0f, 11.0f }, {}, 2));
          },
          nullptr,
          { "out_gain" } },
        { "Alt-click the LFE frequency",
          [] (EditorRig& r) {
              // Only the press is sent. The gesture must be closed by the time it returns, without
              // waiting for a release.
              press (controls (r).lfeFreqSlider, { 40.0f, 11.0f }, juce::ModifierKeys::altModifier);
          },
          nullptr,
          { "lfe_freq" } },
        { "type a height",
          [] (EditorRig& r) { r.labelOf (controls (r).heightSlider).setText ("-3", juce::sendNotificationSync); },
          nullptr,
          { "height_level" } },
        { "click a legend row",
          [] (EditorRig& r)
          {
              // If no row had this name, nothing would be pressed and the case would fail on its
              // empty trace.
              for (const auto& row : panner (r).legendRows())
                  if (row.name == "Ls/Rs")
                      press (panner (r), row.bounds.getCentre());
          },
          nullptr,
          { "weight-LsRs" } },
        { "reset a pair",
          [] (EditorRig& r) { EditorInternals::resetPair (*r.editor, "Ls/Rs"); },
          nullptr,
          { "Correl-LsRs", "weight-LsRs" } },
        { "Keep L/R",
          [] (EditorRig& r)
          {
              // triggerClick only posts the click, so the toggle changes while the messages are
              // pumped, not on this line.
              controls (r).keepLRToggle.triggerClick();
              pumpMessages (50);
          },
          nullptr,
          { "keep_LR" } },
        { "LFE mode",
          [] (EditorRig& r) { controls (r).lfeModeBox.setSelectedId (2, juce::sendNotificationSync); },
          nullptr,
          { "lfe_mode" } },
    };
}

/** A rig whose values sit away from the defaults, so that every reset writes something. */
std::unique_ptr<EditorRig> rigAwayFromDefaults()
{
    auto rig = std::make_unique<EditorRig>();
    panner (*rig).setBounds (0, 0, 724, 448);
    // The points in dragSlider and the wheel cases assume this size; with other bounds the same
    // points would stand for other values.
    for (auto* s : { &controls (*rig).outGainSlider, &controls (*rig).spreadSlider, &controls (*rig).lfeFreqSlider })
        s->setBounds (0, 0, 85, 22);

    rig->automate ("out_gain", -6.0f);
    rig->automate ("lfe_freq", 120.0f);
    rig->automate ("Correl-LsRs", 0.3f);
    rig->automate ("weight-LsRs", -9.0f);
    // The tick lets the editor take up the automated values before a case asks where a source
    // stands. Clearing comes last, so that the set-up's own writes stay out of the traces.
    rig->tick();
    rig->clearWrites();
    return rig;
}

// Checks both ways: each listed parameter's whole trace must match `pattern`, and no other
// parameter may have a trace. In a trace "[" opens a gesture, "v" is a write and "]" closes the
// gesture.
void expectTraces (const EditorRig& rig, const std::vector<juce::String>& ids, const std::string& pattern,
                   const char* when)
{
    for (const auto& id : ids)
        EXPECT_TRUE (std::regex_match (rig.trace (id.toRawUTF8()), std::regex (pattern)))
            << id << " " << when << ": " << rig.trace (id.toRawUTF8());

    // Both lists are sorted because the order in which an action reaches its parameters does not
    // matter.
    auto traced = rig.tracedIds();
    traced.sort (false);
    juce::StringArray expected (ids.data(), (int) ids.size());
    expected.sort (false);
    EXPECT_EQ (traced.joinIntoString (","), expected.joinIntoString (",")) << when;
}
} // namespace

TEST (ChangeGestures, EveryActionWritesInsideOneGesturePerParameter)
{
    for (const auto& c : actionCases())
    {
        SCOPED_TRACE (c.name);
        auto rig = rigAwayFromDefaults();

        c.start (*rig);
        // Without a `finish` the gesture must already be closed when `start` returns.
        if (c.finish == nullptr)
        {
            expectTraces (*rig, c.ids, R"(\[v+\])", "at once");
            continue;
        }

        // This pattern has no closing bracket and must match the whole trace, so a gesture that
        // ended too early fails here.
        expectTraces (*rig, c.ids, R"(\[v+)", "while under way");
        c.finish (*rig);
        expectTraces (*rig, c.ids, R"(\[v+\])", "when over");
    }
}

TEST (ChangeGestures, ClosingTheWindowMidActionClosesItsGestures)
{
    for (const auto& c : actionCases())
    {
        // Single writes leave nothing open for the closing window to end.
        if (c.finish == nullptr)
            continue;

        SCOPED_TRACE (c.name);
        auto rig = rigAwayFromDefaults();
        c.start (*rig);
        // Destroys the editor with the mouse still down or the wheel not yet rested. The processor
        // stays in the rig, so the traces can still be read.
        rig->editor.reset();
        expectTraces (*rig, c.ids, R"(\[v+\])", "after closing");
    }
}

TEST (ChangeGestures, APresetOrStateRestoreMidDragClosesTheGestureFirstAndOpensNone)
{
    juce::MemoryBlock savedState;
    {
        // A second processor supplies the state and is gone before the loads run; only its bytes
        // are kept. The state holds ui_spread, so the restore writes the very parameter that is
        // being dragged.
        orvane::SimpleGainAudioProcessor other;
        other.setJuceParam ("ui_spread", 25.0f);
        other.setJuceParam ("out_gain", -4.0f);
        other.getStateInformation (savedState);
    }

    const std::pair<const char*, Action> loads[] = {
        { "factory preset",
          [] (EditorRig& r)
          {
              EditorInternals::presets (*r.editor).presetBox.setSelectedId (1000, juce::sendNotificationSync);
          } },
        { "state restore",
          [&] (EditorRig& r)
          {
              r.processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
          } },
    };

    for (const auto& [name, load] : loads)
    {
        SCOPED_TRACE (name);
        auto rig = rigAwayFromDefaults();
        auto& spread = controls (*rig).spreadSlider;

        dragSlider (spread);
        load (*rig);
        // The load must first close the drag's gesture and then write outside any: "[vv]v" passes,
        // while a load written inside the drag, "[vvv", does not.
        ASSERT_TRUE (std::regex_match (rig->trace ("ui_spread"), std::regex (R"(\[v+\]v)")))
            << rig->trace ("ui_spread");

        // The button was never lifted, so moving on after the load has to open a second gesture,
        // which the lift closes: "[vv]v[v]".
        drag (spread, { 20.0f, 11.0f });
        liftSlider (spread);
        EXPECT_TRUE (std::regex_match (rig->trace ("ui_spread"), std::regex (R"(\[v+\]v\[v+\])")))
            << rig->trace ("ui_spread");

        // The other parameters were written by the load alone, so their traces may hold bare
        // writes but no bracket.
        for (const auto& id : rig->tracedIds())
        {
            if (id == "ui_spread")
                continue;
            EXPECT_TRUE (std::regex_match (rig->trace (id.toRawUTF8()), std::regex ("v+")))
                << id << ": " << rig->trace (id.toRawUTF8());
        }
    }
}

TEST (ChangeGestures, EveryActionIsOneUndoStepThatHostsSeeUndoneAndRedone)
{
    for (const auto& c : actionCases())
    {
        SCOPED_TRACE (c.name);
        auto rig = rigAwayFromDefaults();
        auto& history = rig->processor.editHistory();
        const auto values = [&]
        {
            std::vector<float> v;
            for (const auto& id : c.ids)
                v.push_back (rig->param (id.toRawUTF8()));
            return v;
        };

        const auto before = values();
        c.start (*rig);
        if (c.finish != nullptr)
            c.finish (*rig);
        const auto after = values();
        // An action that changed nothing would make the undo checks below meaningless, so the test
        // stops here.
        ASSERT_NE (before, after);

        ASSERT_TRUE (history.canUndo());
        // Drops the action's own writes, so that the next traces show the undo alone.
        rig->clearWrites();
        ASSERT_TRUE (history.undo());
        EXPECT_EQ (values(), before);
        // With nothing left to undo, this also shows that the automation in rigAwayFromDefaults
        // made no step of its own.
        EXPECT_FALSE (history.canUndo()) << "one action, one step";
        // However many writes the action made, undoing it takes one per parameter: "[vvv]" is
        // undone by a single "[v]".
        expectTraces (*rig, c.ids, R"(\[v\])", "undone");

        rig->clearWrites();
        ASSERT_TRUE (history.redo());
        EXPECT_EQ (values(), after);
        expectTraces (*rig, c.ids, R"(\[v\])", "redone");
    }
}
