// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Arbitrary bytes as a saved state: restoring them must leave every parameter
// finite and inside its range, and the next block must render finite audio.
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

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    orvane::SimpleGainAudioProcessor processor;
    processor.setStateInformation (data, (int) size);

    for (auto* parameter : processor.getParameters())
    {
        auto* p = static_cast<juce::AudioParameterFloat*> (parameter);
        const float value = p->get();
        if (!std::isfinite (value) || value < p->range.start || value > p->range.end)
            fail ("parameter out of range", p->getParameterID() + " = " + juce::String (value));
    }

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
