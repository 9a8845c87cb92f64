// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** A device as the framework's player sees one: so many inputs and outputs at 48 kHz, 512-sample
    blocks. It plays nothing; the caller runs the player's callback itself. */
class StubAudioDevice final : public juce::AudioIODevice
{
public:
    StubAudioDevice (int ins, int outs) : juce::AudioIODevice ("stub", "stub"), inputs (ins), outputs (outs) {}

    juce::StringArray getOutputChannelNames() override { return names (outputs); }
    juce::StringArray getInputChannelNames() override { return names (inputs); }
    // The only rate and block size on offer are the ones reported as current, so a caller choosing
    // from these lists cannot disagree with the device.
    juce::Array<double> getAvailableSampleRates() override { return { kRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { kBlock }; }
    int getDefaultBufferSize() override { return kBlock; }
    // The empty string is JUCE's sign of success. The requested channels, rate and block size are
    // ignored.
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    // Open and playing from construction on, whatever open, close, start or stop are called.
    bool isOpen() override { return true; }
    // The callback is dropped without being told that the device starts, so the caller must do
    // that too.
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return kBlock; }
    double getCurrentSampleRate() override { return kRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return bits (outputs); }
    juce::BigInteger getActiveInputChannels() const override { return bits (inputs); }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 512;

private:
    // Numbers channels from 1: two give "1" and "2", none gives an empty list.
    static juce::StringArray names (int n)
    {
        juce::StringArray result;
        for (int i = 0; i < n; ++i)
            result.add (juce::String (i + 1));
        return result;
    }
    static juce::BigInteger bits (int n)
    {
        juce::BigInteger result;
        // Sets bits 0 to n - 1, so every channel counts as active: 2 outputs give binary 11, and 0
        // leaves no bit set.
        result.setRange (0, n, true);
        return result;
    }
    int inputs, outputs;
};
