// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopeTransfer.h"

#include "PannerComponent.h"

#include <algorithm>

namespace orvane
{
// Takes a batch of stereo points from the scope ring on each pull() and, if the goniometer is
// shown, writes a thinned copy into the panner's circular buffer.
ScopeTransfer::ScopeTransfer (ScopeRing& ring) noexcept : reader (ring) {}

int ScopeTransfer::pull (PannerComponent& panner) noexcept
{
    float left[kMaxPointsPerTick], right[kMaxPointsPerTick];
    const auto batch = reader.read (left, right, kMaxPointsPerTick);

    if (panner.showGoniometer)
    {
        // Eight times kShownPointsPerTick gives a step of 8; a small batch keeps every point, as
        // the step is at least 1.
        const int step = std::max (1, batch.count / kShownPointsPerTick);
        const auto size = (int) panner.goniometerPoints.size();

        for (int i = batch.first; i < batch.count; i += step)
        {
            const auto slot = (size_t) panner.goniometerWritePos;
            // Half sum and half difference: equal channels of 0.5 give (0.5, 0).
            panner.goniometerPoints[slot] = { (left[i] + right[i]) * 0.5f, (left[i] - right[i]) * 0.5f };
            panner.goniometerBrightness[slot] = 1.0f;
            panner.goniometerWritePos = (panner.goniometerWritePos + 1) % size;
        }
    }

    // Counts the points read, not those shown.
    return batch.count;
}
} // namespace orvane
