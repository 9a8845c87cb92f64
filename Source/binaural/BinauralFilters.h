// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binaural/HrirSet.h"
#include "processor/SpeakerPositions.h"

#include <complex>
#include <string>
#include <vector>

namespace orvane
{
/** One channel of a bed as the preview hears it: its speaker's name and position. */
struct BinauralChannel
{
    std::string name; // "L", "Ltf", ...: for the error that names a speaker the set cannot place
    SpeakerPosition position;
};

/** The frequency-domain filters of one bed layout, cut from an HRIR set into the partitions a
    BinauralRenderer convolves with: each speaker gets the measured direction nearest to it, the
    LFE a plain gain to both ears. Built off the audio thread, then only read. */
class BinauralFilters
{
public:
    /** A speaker further than this from every measured direction is refused. */
    static constexpr double kMaxDegreesOff = 10.0;

    /** The LFE reaches each ear this much below its own level, before --lfe-gain. */
    static constexpr double kLfeDb = -3.0;

    /** False with a one-line reason in error() naming the speaker that cannot be placed. */
    bool build (const HrirSet& set, const std::vector<BinauralChannel>& channels, int partitionSize, double lfeGainDb);

    const std::string& error() const { return message; }

    int channels() const { return (int) routes.size(); }
    int partitionSize() const { return points; }
    int partitions() const { return count; }

    /** The measured direction a channel plays from; -1 for the LFE. */
    int direction (int channel) const { return routes[(size_t) channel].direction; }

    /** The LFE's linear gain to each ear; 0 for a speaker. */
    float lfeGain (int channel) const { return routes[(size_t) channel].lfeGain; }

    /** Partition `partition` of a channel's response at one ear: partitionSize() + 1 bins, scaled
        so that one inverse transform of their product with an input block needs no other gain. */
    const std::complex<float>* spectrum (int channel, int ear, int partition) const
    {
        return spectra.data() + offset (channel, ear, partition);
    }

private:
    size_t offset (int channel, int ear, int partition) const
    {
        const size_t slot = (size_t) routes[(size_t) channel].slot;
        return ((slot * 2 + (size_t) ear) * (size_t) count + (size_t) partition) * ((size_t) points + 1);
    }

    struct Route
    {
        int direction = -1, slot = -1;
        float lfeGain = 0.0f;
    };

    std::string message;
    std::vector<Route> routes;
    std::vector<std::complex<float>> spectra;
    int points = 0, count = 0;
};
} // namespace orvane
