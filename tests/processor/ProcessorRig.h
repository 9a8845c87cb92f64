// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PluginProcessor.h"

#include <functional>

/** A processor on a given output layout, fed stereo blocks the way a host does:
    input in the first two channels of a buffer as wide as the output. */
struct ProcessorRig
{
    explicit ProcessorRig (const juce::AudioChannelSet& output = juce::AudioChannelSet::create7point1point4(),
                           double sampleRate = 48000.0, int blockSize = 512)
        : rate (sampleRate)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (output);
        processor.setBusesLayout (layout);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Runs one block of n samples whose input is produced by signal(channel, sampleIndex). */
    juce::AudioBuffer<float>& process (int n, const std::function<float (int, juce::int64)>& signal)
    {
        buffer.setSize (juce::jmax (2, processor.getTotalNumOutputChannels()), n, false, false, true);
        buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, signal (ch, position + i));

        processor.processBlock (buffer, midi);
        position += n;
        return buffer;
    }

    /** Runs whole blocks of `signal` for the given time, e.g. to let the gain glide settle. */
    void run (double seconds, int blockSize, const std::function<float (int, juce::int64)>& signal)
    {
        for (auto end = position + (juce::int64) (seconds * rate); position < end;)
            process (blockSize, signal);
    }

    orvane::SimpleGainAudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 position = 0;
    double rate;
};

inline float testSine (int channel, juce::int64 i)
{
    constexpr double twoPi = 6.283185307179586;
    return (float) (0.5 * std::sin (twoPi * (channel == 0 ? 220.0 : 330.0) * (double) i / 48000.0));
}
