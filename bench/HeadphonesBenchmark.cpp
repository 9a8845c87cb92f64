// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;

/** The Standalone's callback on a two-output device: processBlock at 7.1.4 with the headphone
    preview on (or off), 512-sample blocks at 48 kHz. The counter `core_percent` is the share of
    one core it takes in real time; the bar with the preview on is 2. */
void standaloneBlock (benchmark::State& state, bool headphones)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    orvane::SimpleGainAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.prepareToPlay (kSampleRate, kBlock);
    auto* monitor = processor.headphoneMonitor();
    monitor->choose (headphones);
    monitor->waitUntilLoaded();

    // The framework's player hands a two-output device's two channels over, whatever the layout.
    juce::AudioBuffer<float> input (2, kBlock), buffer (2, kBlock);
    juce::MidiBuffer midi;
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            input.setSample (ch, i, random.nextFloat() - 0.5f);
    const auto runBlock = [&]
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
    };
    for (int i = 0; i < (int) kSampleRate / kBlock + 1; ++i)
        runBlock();
    if (headphones && !monitor->isReady())
        state.SkipWithError ("the HRIR set did not load");

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Seconds per block over the block's duration, in percent.
    state.counters["core_percent"] = benchmark::Counter (
        kBlock / (100.0 * kSampleRate), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (standaloneBlock, headphones on, true);
BENCHMARK_CAPTURE (standaloneBlock, headphones off, false);
