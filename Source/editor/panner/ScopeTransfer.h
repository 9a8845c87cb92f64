// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/ScopeRing.h"

namespace orvane
{
class Goniometer;

/** Moves the input points that the audio thread publishes in the processor's
    scope ring into the panner's goniometer, a bounded number per editor tick,
    thinned to what the goniometer shows. */
class ScopeTransfer
{
public:
    static constexpr int kMaxPointsPerTick = 256;
    static constexpr int kShownPointsPerTick = 32;

    explicit ScopeTransfer (ScopeRing&) noexcept;

    /** Takes up to kMaxPointsPerTick waiting points and pushes a thinned copy of
        them into `goniometer`. Returns the number of points taken from the ring. */
    int pull (Goniometer& goniometer) noexcept;

private:
    ScopeRing::Reader reader;
};
} // namespace orvane
