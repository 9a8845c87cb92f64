#pragma once

#include "SpeakerLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Which host channel carries which speaker, for the four surround layouts. */
namespace orvane
{
/** The layout kind of an output set (by its channel types only), or none. */
std::optional<int> layoutKindOf (const juce::AudioChannelSet& set);

/** Fills speakerChannel with the host channel of every speaker, -1 where the
    output has none. `vst3Order` applies the VST3 wrapper's swap of the side
    and rear surround pairs. */
void routeSpeakers (const juce::AudioChannelSet& output, int layoutKind, bool vst3Order,
                    int (&speakerChannel)[kNumSpeakers]);
} // namespace orvane
