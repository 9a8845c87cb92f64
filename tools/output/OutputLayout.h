// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/SpeakerPositions.h"

#include <cstdint>
#include <optional>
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

    /** The layout a file's channel mask and channel count name, or none. A layout without a
        rear pair is also read with its surrounds in the back bits (BL/BR), as ffmpeg writes 5.1. */
    static std::optional<OutputLayout> forChannelMask (std::uint32_t mask, int channels);

    /** Whether the surrounds are the file's back speakers, not its side ones. */
    bool surroundsAtBack() const { return backSurrounds; }

    /** Where a channel's speaker stands. */
    orvane::SpeakerPosition positionOf (const WavChannel& channel) const;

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
    bool backSurrounds = false;
    juce::AudioChannelSet set;
    std::vector<WavChannel> wavChannels;
};
} // namespace orvane::cli
