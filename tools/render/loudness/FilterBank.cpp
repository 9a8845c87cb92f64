// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilterBank.h"

#include <algorithm>
#include <cassert>

namespace orvane::loudness
{
// Runs the K-weighting kernel over whole groups of lanes, keeping filter state between blocks so
// that a signal may arrive in pieces. Ten channels make two groups, whose six spare lanes keep
// pointing at the silence buffer.
FilterBank::FilterBank (const KWeighting& k, int channels, int frames, const Kernels& kernelSet)
    : kernels (kernelSet),
      coefficients { (float) k.shelfB0,    (float) k.shelfB1,    (float) k.shelfB2,   (float) k.shelfA1,
                     (float) k.shelfA2,    (float) k.highPassA1, (float) k.highPassA2 },
      numChannels (channels),
      groups ((channels + Kernels::kLanes - 1) / Kernels::kLanes),
      maxFrames (frames),
      states ((size_t) groups),
      silence ((size_t) frames, 0.0f),
      lanes ((size_t) (groups * Kernels::kLanes), silence.data()),
      groupEnergy ((size_t) (groups * Kernels::kLanes), 0.0)
{
}

void FilterBank::add (const float* const* channels, int frames, double* energy)
{
    assert (frames <= maxFrames);
    if (groups == 0 || frames <= 0)
        return;

    std::copy (channels, channels + numChannels, lanes.begin());
    std::fill (groupEnergy.begin(), groupEnergy.end(), 0.0);
    // The kernel adds into a zeroed scratch array with room for whole groups; only the real
    // channels are then added to the caller's totals, which has one entry per channel.
    kernels.kWeight (lanes.data(), numChannels, frames, coefficients, states.data(), groupEnergy.data());
    for (int c = 0; c < numChannels; ++c)
        energy[c] += groupEnergy[(size_t) c];
}
} // namespace orvane::loudness
