// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"
#include "StubAudioDevice.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSampleRate = StubAudioDevice::kRate;
constexpr int kBlock = StubAudioDevice::kBlock;

/** Ten seconds of stereo noise at 44.1 kHz, so the player holds a track resampled to the device's rate. */
juce::File writeSong()
{
    const auto file = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("song.wav");
    juce::AudioBuffer<float> audio (2, 441000);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 44100.0, 2, 24, {}, 0));
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

/** The Standalone's whole audio callback on a two-output device, the framework's player around
    the processor at 7.1.4: a file playing (looped) and the headphone preview on or off, 512-sample
    blocks at 48 kHz. `core_percent` is the share of one core it takes in real time; the bar with
    the preview on is 2. */
void standaloneCallback (benchmark::State& state, bool headphones)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    orvane::SimpleGainAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    StubAudioDevice device (2, 2);
    juce::AudioProcessorPlayer player;
    player.audioDeviceAboutToStart (&device);
    player.setProcessor (&processor);

    auto* monitor = processor.headphoneMonitor();
    monitor->choose (headphones);
    monitor->waitUntilLoaded();
    auto* files = processor.filePlayer();
    files->open (writeSong());
    files->waitUntilLoaded();
    files->setLooping (true);
    files->setPlaying (true);

    // A live input of silence, as the framework's muted input gives; the file is what plays.
    juce::AudioBuffer<float> input (2, kBlock), output (2, kBlock);
    input.clear();
    const auto runBlock = [&]
    {
        player.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 2, output.getArrayOfWritePointers(), 2,
                                                 kBlock, {});
    };
    for (int i = 0; i < (int) kSampleRate / kBlock + 1; ++i)
        runBlock();
    if (files->status() != orvane::FilePlayer::Status::ready || !files->isPlaying())
        state.SkipWithError ("the file did not load");
    else if (headphones && !monitor->isReady())
        state.SkipWithError ("the HRIR set did not load");
    else if (output.getMagnitude (0, 0, kBlock) == 0.0f)
        state.SkipWithError ("the file is not heard");

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }
    // Seconds per block over the block's duration, in percent.
    state.counters["core_percent"] = benchmark::Counter (
        kBlock / (100.0 * kSampleRate), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    player.setProcessor (nullptr);
}
} // namespace

BENCHMARK_CAPTURE (standaloneCallback, file playing headphones on, true);
BENCHMARK_CAPTURE (standaloneCallback, file playing headphones off, false);
