// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Arbitrary bytes as a saved state: restoring them must leave every parameter
// finite and inside its range, in both sets of the A/B comparison, the state
// saved from them must restore both sets as they were, and the next block must
// render finite audio.
namespace
{
void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "%s: %s\n", what, detail.toRawUTF8());
    std::abort();
}
} // namespace

// libFuzzer's entry points, declared as its own header would.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never shut down: at exit the framework's own statics are already gone.
    juce::initialiseJuce_GUI();
    return 0;
}

namespace
{
std::vector<float> checkedValues (orvane::SimpleGainAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
    {
        // Numbers and choices alike, in their own units.
        auto* p = static_cast<juce::RangedAudioParameter*> (parameter);
        const auto& range = p->getNormalisableRange();
        const float value = p->convertFrom0to1 (p->getValue());
        if (!std::isfinite (value) || value < range.start || value > range.end)
            fail ("parameter out of range", p->getParameterID() + " = " + juce::String (value));
        values.push_back (value);
    }
    return values;
}

void expectSame (const std::vector<float>& restored, const std::vector<float>& original, const char* set)
{
    constexpr float kTextRoundTrip = 1.0e-5f; // values pass through decimal text
    for (size_t i = 0; i < original.size(); ++i)
        if (std::abs (restored[i] - original[i]) > kTextRoundTrip * std::max (1.0f, std::abs (original[i])))
            fail ("the saved state restores another value",
                  juce::String (set) + " parameter " + juce::String ((int) i) + ": " + juce::String (original[i]) +
                      " became " + juce::String (restored[i]));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    orvane::SimpleGainAudioProcessor processor;
    processor.setStateInformation (data, (int) size);

    const auto live = checkedValues (processor);
    processor.abCompare().switchSets();
    const auto waiting = checkedValues (processor);
    processor.abCompare().switchSets();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    orvane::SimpleGainAudioProcessor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    expectSame (checkedValues (reopened), live, "live");
    reopened.abCompare().switchSets();
    expectSame (checkedValues (reopened), waiting, "waiting");

    constexpr int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 2; ++block)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            const auto phase = 0.05f * (float) (block * blockSize + i);
            buffer.setSample (0, i, 0.5f * std::sin (phase));
            buffer.setSample (1, i, 0.5f * std::cos (phase * 1.3f));
        }

        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                if (!std::isfinite (buffer.getSample (ch, i)))
                    fail ("non-finite output", "channel " + juce::String (ch));
    }

    return 0;
}
