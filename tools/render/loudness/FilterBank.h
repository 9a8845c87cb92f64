// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kernels.h"
#include "KWeighting.h"

#include <vector>

namespace orvane::loudness
{
/** K-weights any number of channels together, Kernels::kLanes side by side, and sums each
    channel's weighted energy. */
class FilterBank
{
public:
    /** Ready for blocks of up to `maxFrames` frames. */
    FilterBank (const KWeighting& weighting, int numChannels, int maxFrames, const Kernels& kernels);

    /** Filters one block, a pointer per channel, and adds each channel's sum of squares to `energy`. */
    void add (const float* const* channels, int frames, double* energy);

    /** As the plug-in's engine does: clears the memory of every channel whose memory, or whose
        `energy` so far, is not finite, and sets that energy to 0, so that one bad value cannot
        silence the rest of the programme. Returns how many channels it cleared. */
    int resetNonFinite (double* energy);

private:
    Kernels::KWeight kWeight;
    Kernels::Coefficients coefficients;
    int numChannels, groups, maxFrames;
    std::vector<Kernels::GroupState> states;
    std::vector<float> silence; // what the lanes past the last channel read
    std::vector<const float*> lanes;
    std::vector<double> groupEnergy;
};
} // namespace orvane::loudness
