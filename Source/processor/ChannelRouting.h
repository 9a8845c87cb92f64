// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SpeakerLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Which host channel carries which speaker, for the four surround layouts. */
namespace orvane
{
/** Where the processor reads its input and writes each speaker, for the buses
    the host negotiated. */
struct Routing
{
    int layoutKind = Layout714;
    int speakerChannel[kNumSpeakers] { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 }; // -1: none
    int inputLeftChannel = 0, inputRightChannel = 1;
    int routedInputCount = -1, routedOutputCount = -1; // the channel counts routed for
};

/** The output set a layout kind is fed on, as the plug-in declares it. */
juce::AudioChannelSet channelSetOf (int layoutKind);

/** The layout kind of an output set (by its channel types only), or none. */
std::optional<int> layoutKindOf (const juce::AudioChannelSet& set);

/** Fills speakerChannel with the host channel of every speaker, -1 where the
    output has none. `vst3Order` applies the VST3 wrapper's swap of the side
    and rear surround pairs. */
void routeSpeakers (const juce::AudioChannelSet& output, int layoutKind, bool vst3Order,
                    int (&speakerChannel)[kNumSpeakers]);
} // namespace orvane
