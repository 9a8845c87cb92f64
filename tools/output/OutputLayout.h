// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace orvane::cli
{
/** One channel of the output file, in WAV speaker order. */
struct WavChannel
{
    const char* wavName; // "FL", "SL", "TFL", ...
    const char* speaker; // the plug-in's speaker name: "L", "Ls", "Ltf", ...
    std::uint32_t maskBit; // its bit in the WAVE_FORMAT_EXTENSIBLE channel mask
    juce::AudioChannelSet::ChannelType type; // the processor's channel type that feeds it
    std::uint8_t admChannel; // its loudspeaker among the ITU-R BS.2094 common channel formats: AC_000100xx
};

/** An output layout: the processor's channel set and the file's channel order
    and mask, which differ (the processor sorts by channel type, WAV by mask bit). */
class OutputLayout
{
public:
    /** The layout of an orvane::LayoutKind (0 = 7.1.4 ... 3 = 5.1). */
    static OutputLayout forKind (int layoutKind);

    const char* name() const { return layoutName; }
    int kind() const { return layoutKind; } // orvane::LayoutKind
    const juce::AudioChannelSet& channelSet() const { return set; }
    const std::vector<WavChannel>& channels() const { return wavChannels; }
    std::uint32_t channelMask() const;

    /** For each file channel, the processor buffer channel that holds it. */
    std::vector<int> bufferChannels() const;

private:
    const char* layoutName = "";
    int layoutKind = 0;
    juce::AudioChannelSet set;
    std::vector<WavChannel> wavChannels;
};
} // namespace orvane::cli
