// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSampleRate = 48000.0;

/** processBlock in the steady state: prepared, settled, fed a stereo signal, in the given
    upmix mode (0 matrix, 1 spectral). The counter `x_realtime` is seconds of audio processed
    per CPU second; the spectral mode's bar at 7.1.4 with 512-sample blocks is 100. */
void processBlock (benchmark::State& state, juce::AudioChannelSet output, float upmixMode)
{
    const int blockSize = (int) state.range (0);

    orvane::SimpleGainAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (output);
    processor.setBusesLayout (layout);
    processor.setJuceParam ("upmix_mode", upmixMode);
    processor.prepareToPlay (kSampleRate, blockSize);

    const int numChannels = output.size();
    juce::AudioBuffer<float> input (2, blockSize), buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (ch, i, random.nextFloat() - 0.5f);

    const auto runBlock = [&]
    {
        buffer.copyFrom (0, 0, input, 0, 0, blockSize);
        buffer.copyFrom (1, 0, input, 1, 0, blockSize);
        processor.processBlock (buffer, midi);
    };

    // Let the gain glide from the engine's initial settings finish, and the spectral delay fill.
    for (int i = 0; i < (int) kSampleRate / blockSize + 1; ++i)
        runBlock();

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["x_realtime"] =
        benchmark::Counter ((double) blockSize / kSampleRate, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK_CAPTURE (processBlock, 7.1.4, juce::AudioChannelSet::create7point1point4(), 0.0f)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, 5.1, juce::AudioChannelSet::create5point1(), 0.0f)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, spectral 7.1.4, juce::AudioChannelSet::create7point1point4(), 1.0f)->Arg (512);
BENCHMARK_CAPTURE (processBlock, spectral 5.1, juce::AudioChannelSet::create5point1(), 1.0f)->Arg (512);
