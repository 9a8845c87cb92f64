// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopeTransfer.h"

#include "editor/panner/Goniometer.h"

#include <algorithm>

namespace orvane
{
// Takes waiting left and right points from the ring and pushes a thinned set to the goniometer as
// half-sum and half-difference.
ScopeTransfer::ScopeTransfer (ScopeRing& ring) noexcept : reader (ring) {}

int ScopeTransfer::pull (Goniometer& goniometer) noexcept
{
    float left[kMaxPointsPerTick], right[kMaxPointsPerTick];
    const auto batch = reader.read (left, right, kMaxPointsPerTick);

    // The division drops the remainder: 256 points give a step of 8, but 63 still give 1.
    const int step = std::max (1, batch.count / kShownPointsPerTick);
    for (int i = batch.first; i < batch.count; i += step)
        goniometer.push ((left[i] + right[i]) * 0.5f, (left[i] - right[i]) * 0.5f);

    return batch.count;
}
} // namespace orvane
