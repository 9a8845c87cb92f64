// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilterBank.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace orvane::loudness
{
namespace
{
// K-weights a set of channels by handing them to a kernel in groups of Kernels::kLanes, and
// gathers each channel's energy. The constructor fixes the kernel, the coefficients and the group
// count; add() then carries the filter states from one block to the next. resetNonFinite() is
// meant to follow add(), since it inspects both those states and the caller's energies.
Kernels::Coefficients coefficientsOf (const KWeighting& k)
{
    // The high-pass's numerator gain scales its output alone, so the shelf's numerator carries it.
    return { (float) (k.shelfB0 * k.highPassB0), (float) (k.shelfB1 * k.highPassB0), (float) (k.shelfB2 * k.highPassB0),
             (float) k.shelfA1, (float) k.shelfA2, 1.0 + k.highPassA1 + k.highPassA2, -1.0 - k.highPassA1 };
}

bool isFinite (const Kernels::GroupState& state, int lane)
{
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite (state.inputs[i * Kernels::kLanes + lane]))
            return false;
    for (int i = 0; i < 2; ++i)
        if (!std::isfinite (state.outputs[i * Kernels::kLanes + lane]))
            return false;
    return true;
}

void reset (Kernels::GroupState& state, int lane)
{
    for (int i = 0; i < 4; ++i)
        state.inputs[i * Kernels::kLanes + lane] = 0.0f;
    for (int i = 0; i < 2; ++i)
        state.outputs[i * Kernels::kLanes + lane] = 0.0;
}
} // namespace

// Groups are rounded up: 10 channels with 8 lanes take (10 + 7) / 8 = 2 groups. The 6 lanes left
// over keep pointing at `silence`, which is why a block may not exceed maxFrames.
FilterBank::FilterBank (const KWeighting& k, int channels, int frames, const Kernels& kernelSet)
    : kWeight (k.preciseHighPass ? kernelSet.kWeightPrecise : kernelSet.kWeight),
      coefficients (coefficientsOf (k)),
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
    // The kernel adds to its energies and may write whole groups, so it gets this zeroed scratch
    // and `energy` needs only numChannels elements.
    std::fill (groupEnergy.begin(), groupEnergy.end(), 0.0);
    kWeight (lanes.data(), numChannels, frames, coefficients, states.data(), groupEnergy.data());
    for (int c = 0; c < numChannels; ++c)
        energy[c] += groupEnergy[(size_t) c];
}

int FilterBank::resetNonFinite (double* energy)
{
    int count = 0;
    for (int c = 0; c < numChannels; ++c)
    {
        // Channel 10 lives in group 1, lane 2; its neighbours in the group keep their memory.
        auto& state = states[(size_t) (c / Kernels::kLanes)];
        if (!isFinite (state, c % Kernels::kLanes) || !std::isfinite (energy[c]))
        {
            reset (state, c % Kernels::kLanes);
            energy[c] = 0.0;
            ++count;
        }
    }
    return count;
}
} // namespace orvane::loudness
