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
} // namespace

TEST (HostedEditorWindow, ADragOnTheOutputSliderReachesTheHostInsideOneGesture)
{
    if (const auto why = whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    auto instance = load (Format::vst3);
    ASSERT_NE (instance, nullptr);
    auto* output = parameterNamed (*instance, "Output");
    ASSERT_NE (output, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    show (*editor);
    ASSERT_TRUE (editor->isShowing());

    // The plug-in lays out a 740 by 600 design shown 1.2 times larger; the output
    // slider is the last of the strip, 85 by 22 at (630, 560).
    constexpr float kScale = 1.2f;
    const auto sliderAt = [&] (float x)
    {
        return screenPoint (*editor, juce::Point<float> (630.0f + x, 571.0f) * kScale);
    };

    HostedTraces traces (*instance);
    const float before = output->getValue();
    ASSERT_TRUE (xdotool (moveTo (sliderAt (20.0f)) + " mousedown 1"));
    pumpMessages (150);
    for (float x : { 35.0f, 50.0f, 65.0f })
    {
        ASSERT_TRUE (xdotool (moveTo (sliderAt (x))));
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

    // Deleted while still on the desktop: the embedding's key window goes before its parent window.
    editor.reset();
}

TEST (HostedEditorWindow, ARestoreMidDragLeavesTheHostNoGestureOpen)
{
    if (const auto why = whyNot(); why.isNotEmpty())
        GTEST_SKIP() << why;

    auto instance = load (Format::vst3);
    ASSERT_NE (instance, nullptr);
    auto* output = parameterNamed (*instance, "Output");
    ASSERT_NE (output, nullptr);
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    show (*editor);
    ASSERT_TRUE (editor->isShowing());

    constexpr float kScale = 1.2f; // the output slider, as in the test above
    const auto sliderAt = [&] (float x)
    {
        return screenPoint (*editor, juce::Point<float> (630.0f + x, 571.0f) * kScale);
    };

    HostedTraces traces (*instance);
    ASSERT_TRUE (xdotool (moveTo (sliderAt (20.0f)) + " mousedown 1"));
    pumpMessages (150);
    ASSERT_TRUE (xdotool (moveTo (sliderAt (35.0f))));
    pumpMessages (150);

    // The wrapper drops the ends a plug-in sends while it restores.
    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages (150);

    for (float x : { 50.0f, 65.0f })
    {
        ASSERT_TRUE (xdotool (moveTo (sliderAt (x))));
        pumpMessages (150);
    }
    ASSERT_TRUE (xdotool ("mouseup 1"));
    pumpMessages (300);

    const auto& trace = traces.traces[output->getParameterIndex()];
    EXPECT_NE (trace.find ('['), std::string::npos) << "the drag reached the host";
    EXPECT_TRUE (everyBeginEnded (trace)) << trace;

    editor.reset();
}
