// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PluginProcessor.h"

namespace orvane
{
/** The tests' view of what a processor keeps to itself: the upmix paths, the output
    gain glide, the meters and the scope ring's counters. */
struct ProcessorInternals
{
    static const UpmixEngine& engine (const SimpleGainAudioProcessor& p) { return p.paths.engine; }
    static const UpmixPaths& paths (const SimpleGainAudioProcessor& p) { return p.paths; }
    static float outputGainCurrent (const SimpleGainAudioProcessor& p) { return p.outputGainCurrent; }

    /** Whether the spectral path ran in the last block: alone, filling its delay or in a crossfade. */
    static bool spectralRuns (const SimpleGainAudioProcessor& p) { return p.paths.spectralRuns(); }
    static std::atomic<float>& speakerLevel (SimpleGainAudioProcessor& p, int speaker)
    {
        return p.speakerLevels[speaker];
    }
    static std::atomic<float> (&speakerLevels (SimpleGainAudioProcessor& p))[kNumSpeakers] { return p.speakerLevels; }

    /** Makes the ring's count of written points go back, as if a reader had got ahead of it. */
    static void rewindPointsWritten (ScopeRing& ring, std::uint32_t points) { ring.written -= points; }
};
} // namespace orvane
