// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's accessibility tree, as the framework bridges it to screen readers
// on macOS and Windows. The framework builds it only for a window on a display:
// ctest runs these under xvfb-run (see CMakeLists.txt); elsewhere they skip.
#include "EditorInternals.h"
#include "ShownEditorRig.h"

#include <MessagePump.h>
#include <editor/panner/PannerSourceHandle.h>

#include <gtest/gtest.h>

#include <regex>

namespace
{
using orvane::EditorInternals;

// Longer than the wheel's rest: the framework sets a slider's value inside its drag notifications.
constexpr int kWheelRestedMs = 450;

// The readouts use the true minus sign, U+2212, and not the hyphen. The texts are compared
// exactly, so a hyphen in an expected value would fail.
const juce::String kMinus = juce::String::charToString ((juce::juce_wchar) 0x2212);
const juce::String kDegree = juce::String::charToString ((juce::juce_wchar) 0x00b0);

// Without a handler for the window the list is empty, so a test that loops over it has to check
// its size too. The handlers belong to their components and must not be used after the editor is
// gone.
std::vector<juce::AccessibilityHandler*> windowChildren (orvane::HalcyraAudioProcessorEditor& editor)
{
    auto* window = editor.getAccessibilityHandler();
    return window != nullptr ? window->getChildren() : std::vector<juce::AccessibilityHandler*> {};
}

// Throws where there is no handler, so callers can use the reference unchecked; the test framework
// reports the exception as a failure of that test.
juce::AccessibilityHandler& handlerOf (juce::Component& c)
{
    auto* handler = c.getAccessibilityHandler();
    if (handler == nullptr)
        throw std::logic_error ("no accessibility handler");
    return *handler;
}

// Takes the first handle that carries the pair's name and throws if none does, so a misspelt name
// fails the test at once.
juce::Component& pair (orvane::HalcyraAudioProcessorEditor& e, const char* name)
{
    for (const auto& handle : EditorInternals::panner (e).sourceHandles())
        if (handle->pairName == name)
            return *handle;
    throw std::logic_error ("no such pair");
}
} // namespace

TEST (EditorAccessibility, TheTreeReadsTheFocusOrderAndEveryElementHasATitleRoleAndHelp)
{
    if (const auto why = realwindow::whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    ShownEditorRig rig;
    auto& editor = *rig.editor;

    const auto children = windowChildren (editor);
    std::vector<juce::Component*> read;
    for (auto* child : children)
        read.push_back (&child->getComponent());
    // Compares the components themselves, in order, so one that is missing, added or moved fails
    // alike.
    EXPECT_EQ (read, editor.focusOrder()) << "the tree reads in Tab's order";
    // Guards against both lists being short in the same way: if both were empty, the comparison
    // above would hold and the loop below would check nothing.
    EXPECT_EQ (children.size(), 24u);

    for (auto* child : children)
    {
        const auto title = child->getTitle();
        SCOPED_TRACE (title);
        EXPECT_TRUE (title.isNotEmpty());
        EXPECT_NE (child->getRole(), juce::AccessibilityRole::unspecified);
        EXPECT_NE (child->getRole(), juce::AccessibilityRole::ignored);
        EXPECT_TRUE (child->getHelp().isNotEmpty());
        EXPECT_TRUE (child->getCurrentState().isFocusable());
    }

    // The pair rows and the value labels are no elements of their own.
    auto& controls = EditorInternals::controls (editor);
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (auto* hidden : { (juce::Component*) &controls.rowLsRs.correlSlider, (juce::Component*) &controls.weightCSlider,
                          (juce::Component*) &rig.labelOf (controls.outGainSlider),
                          (juce::Component*) &rig.labelOf (controls.rowLR.weightSlider) })
        EXPECT_EQ (hidden->getAccessibilityHandler(), nullptr);
    // Having no element is not enough: if Tab could still reach these sliders, the focus would
    // land where a screen reader has nothing to read.
    EXPECT_FALSE (controls.rowLsRs.correlSlider.getWantsKeyboardFocus());
    EXPECT_FALSE (controls.weightCSlider.getWantsKeyboardFocus());
}

TEST (EditorAccessibility, ValuesReadInTheirUnits)
{
    if (const auto why = realwindow::whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    ShownEditorRig rig;
    auto& editor = *rig.editor;
    auto& controls = EditorInternals::controls (editor);
    rig.settle ({ { "out_gain", -6.0f },
                  { "ui_spread", 30.0f },
                  { "lfe_freq", 95.0f },
                  { "weight-C", -70.0f },
                  { "ui_tilt", 0.0f } });
    rig.settle ({ { "Correl-LsRs", 0.25f }, { "weight-LsRs", -4.5f } });

    // A control without a value interface gives a text that matches no expected value, so the
    // failure shows what was missing and no null pointer is followed.
    const auto valueOf = [] (juce::Component& c)
    {
        auto* value = handlerOf (c).getValueInterface();
        return value != nullptr ? value->getCurrentValueAsString() : juce::String ("(no value)");
    };

    EXPECT_EQ (valueOf (controls.outGainSlider), kMinus + "6.0 dB");
    EXPECT_EQ (valueOf (controls.spreadSlider), "30.0" + kDegree);
    EXPECT_EQ (valueOf (controls.lfeFreqSlider), "95 Hz");
    // The mode isn't set above, so this is the choice the rig starts with.
    EXPECT_EQ (valueOf (controls.lfeModeBox), "Reduced + Sub");
    // The centre was set to -70, which reads as a word and not as a level in dB.
    EXPECT_EQ (valueOf (pair (editor, "C")), "off");

    // Spread and tilt move the pair: what reads is where it stands, not the stored base value.
    const auto angle = juce::String (EditorInternals::panner (editor).pairAngle ("Ls/Rs"), 0);
    // The correlation read out follows from the angle, 1 - angle / 180: 90 degrees gives 0.50. By
    // the same rule the stored 0.25 would stand at 135 degrees, so the expected text is built from
    // the pair's present angle.
    EXPECT_EQ (valueOf (pair (editor, "Ls/Rs")),
               angle + kDegree + ", correlation " +
                   juce::String (1.0 - EditorInternals::panner (editor).pairAngle ("Ls/Rs") / 180.0, 2) + ", " +
                   kMinus + "4.5 dB");
    EXPECT_EQ (handlerOf (pair (editor, "Ls/Rs")).getTitle(), "Side surrounds (Ls/Rs)");
    EXPECT_EQ (handlerOf (controls.lfeModeBox).getTitle(), "LFE mode");
}

TEST (EditorAccessibility, SettingAValueThroughTheTreeWritesTheParameterInsideAGesture)
{
    if (const auto why = realwindow::whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    struct SetCase
    {
        const char* name;
        // A function and not a reference, because the table is built before the rig and its editor
        // exist.
        std::function<juce::Component&(orvane::HalcyraAudioProcessorEditor&)> control;
        std::function<void (juce::AccessibilityValueInterface&)> set;
        const char* id;
        float expected;
    };

    // A pair takes a number as its angle and a text in dB as its level: 90 degrees is written as a
    // correlation of 1 - 90 / 180 = 0.5, while "3 dB" with a minus goes to the weight. The centre
    // takes a plain number as its level.
    const SetCase cases[] = {
        { "the output slider", [] (auto& e) -> juce::Component& { return EditorInternals::controls (e).outGainSlider; },
          [] (auto& v) { v.setValue (-3.0); }, "out_gain", -3.0f },
        { "the output slider, as text",
          [] (auto& e) -> juce::Component& { return EditorInternals::controls (e).outGainSlider; },
          [] (auto& v) { v.setValueAsString (kMinus + "4.5 dB"); }, "out_gain", -4.5f },
        { "a pair's angle", [] (auto& e) -> juce::Component& { return pair (e, "Ls/Rs"); },
          [] (auto& v) { v.setValue (90.0); }, "Correl-LsRs", 0.5f },
        { "a pair's level, as text", [] (auto& e) -> juce::Component& { return pair (e, "Ls/Rs"); },
          [] (auto& v) { v.setValueAsString (kMinus + "3 dB"); }, "weight-LsRs", -3.0f },
        { "the centre's level", [] (auto& e) -> juce::Component& { return pair (e, "C"); },
          [] (auto& v) { v.setValue (-10.0); }, "weight-C", -10.0f },
    };

    ShownEditorRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Undoes what the case before wrote, and starts each parameter away from its target (0.2
        // against 0.5, -9 against -3), so a set that does nothing can't pass.
        rig.settle (
            { { "out_gain", 0.0f }, { "Correl-LsRs", 0.2f }, { "weight-LsRs", -9.0f }, { "weight-C", -20.0f } });

        auto* value = handlerOf (c.control (*rig.editor)).getValueInterface();
        ASSERT_NE (value, nullptr);
        ASSERT_FALSE (value->isReadOnly());
        c.set (*value);
        // Read before any messages are pumped, so the value has to be written by the set itself
        // and not by a later callback.
        EXPECT_NEAR (rig.param (c.id), c.expected, 1.0e-4f);
        // The trace is read only after this wait, so that a gesture that closes late is complete
        // by then.
        pumpMessages (kWheelRestedMs);
        // The whole trace has to match: one opening, at least one value, one closing. A value
        // outside the brackets or a second gesture fails.
        EXPECT_TRUE (std::regex_match (rig.trace (c.id), std::regex (R"(\[v+\])"))) << rig.trace (c.id);
        // No other parameter may be touched: setting a pair's angle must not write its weight as
        // well.
        EXPECT_EQ (rig.tracedIds().joinIntoString (","), c.id);
    }
}
