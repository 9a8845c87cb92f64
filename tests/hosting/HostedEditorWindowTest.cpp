// SPDX-License-Identifier: GPL-3.0-or-later
// The built VST3's editor in a real top-level window, dragged with real X input
// through xdotool. Needs a display: ctest runs it under xvfb-run (see
// CMakeLists.txt); elsewhere it skips.
#include "../editor/RealWindow.h"
#include "HostHarness.h"

#include <map>
#include <regex>
#include <string>

using namespace hostharness;
using namespace realwindow;

namespace
{
/** What each hosted parameter told the host, in order: '[' a gesture began, 'v' a value, ']' it ended. */
struct HostedTraces : juce::AudioProcessorParameter::Listener
{
    explicit HostedTraces (juce::AudioPluginInstance& i) : instance (i)
    {
        for (auto* p : instance.getParameters())
            p->addListener (this);
    }

    ~HostedTraces() override
    {
        for (auto* p : instance.getParameters())
            p->removeListener (this);
    }

    void parameterValueChanged (int index, float) override { traces[index] += 'v'; }
    void parameterGestureChanged (int index, bool starting) override { traces[index] += starting ? '[' : ']'; }

    juce::AudioPluginInstance& instance;
    std::map<int, std::string> traces;
};

/** True if every '[' in `trace` is ended by a ']' before the next '[' and by its end. */
bool everyBeginEnded (const std::string& trace)
{
    bool open = false;
    for (char c : trace)
    {
        if (c == '[' && open)
            return false;
        if (c == '[' || c == ']')
            open = c == '[';
    }
    return !open;
}

/** The built VST3 with its editor shown, and where its output slider is on the screen. */
class HostedEditorWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = whyNot(); why.isNotEmpty())
            GTEST_SKIP() << why;

        instance = load (Format::vst3);
        ASSERT_NE (instance, nullptr);
        output = parameterNamed (*instance, "Output");
        ASSERT_NE (output, nullptr);

        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        show (*editor);
        ASSERT_TRUE (editor->isShowing());
    }

    // Deleted while still on the desktop: the embedding's key window goes before its parent window.
    void TearDown() override { editor.reset(); }

    /** The plug-in lays out a 740 by 600 design shown 1.2 times larger; the output slider is the
        last of the strip, 85 by 22 at (630, 560). */
    juce::String moveOnSlider (float x) const
    {
        constexpr float kScale = 1.2f;
        return moveTo (screenPoint (*editor, juce::Point<float> (630.0f + x, 571.0f) * kScale));
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* output = nullptr;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (HostedEditorWindow, ADragOnTheOutputSliderReachesTheHostInsideOneGesture)
{
    HostedTraces traces (*instance);
    const float before = output->getValue();
    ASSERT_TRUE (xdotool (moveOnSlider (20.0f) + " mousedown 1"));
    pumpMessages (150);
    for (float x : { 35.0f, 50.0f, 65.0f })
    {
        ASSERT_TRUE (xdotool (moveOnSlider (x)));
        pumpMessages (150);
    }
    ASSERT_TRUE (xdotool ("mouseup 1"));
    pumpMessages (300);

    EXPECT_NE (output->getValue(), before) << "the drag reached the slider";
    const auto& trace = traces.traces[output->getParameterIndex()];
    EXPECT_TRUE (std::regex_match (trace, std::regex (R"(\[v+\])"))) << trace;

    for (const auto& [index, events] : traces.traces)
        if (index != output->getParameterIndex())
            ADD_FAILURE() << instance->getParameters()[index]->getName (100) << ": " << events;
}

TEST_F (HostedEditorWindow, ARestoreMidDragLeavesTheHostNoGestureOpen)
{
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);

    HostedTraces traces (*instance);
    for (float x : { 20.0f, 35.0f })
    {
        ASSERT_TRUE (xdotool (moveOnSlider (x) + (x == 20.0f ? " mousedown 1" : "")));
        pumpMessages (150);
    }

    // The wrapper drops the ends a plug-in sends while it restores.
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages (150);

    for (float x : { 50.0f, 65.0f })
    {
        ASSERT_TRUE (xdotool (moveOnSlider (x)));
        pumpMessages (150);
    }
    ASSERT_TRUE (xdotool ("mouseup 1"));
    pumpMessages (300);

    const auto& trace = traces.traces[output->getParameterIndex()];
    EXPECT_NE (trace.find ('['), std::string::npos) << "the drag reached the host";
    EXPECT_TRUE (everyBeginEnded (trace)) << trace;
}
