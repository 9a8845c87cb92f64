// SPDX-License-Identifier: GPL-3.0-or-later
#include "PairValues.h"

#include <algorithm>

namespace orvane
{
namespace
{
// Turns base pair values into effective ones under spread and tilt, and solves the same sums
// backwards for a wanted effective value. Correlations are shifted first, because a pair's tilt
// depends on its effective correlation. Weights stay between the floor and 0 dB, and one at the
// floor stays there whatever the tilt.
inline float limitWeight (float db) noexcept
{
    db = std::min (db, kWeightCeilingDb);
    return db < kWeightFloorDb ? kWeightFloorDb : db;
}

inline float tiltShift (float correlation, float tiltDb) noexcept
{
    return (2.0f * correlation - 1.0f) * tiltDb;
}
} // namespace

PairValues applyMacros (const PairValues& base, float spread, float tilt) noexcept
{
    PairValues effective;

    for (int i = 0; i < kNumCorrelations; ++i)
    {
        float d = base.correl[i] * kDegreesPerCorrelation + spread;
        d = d < 0.0f ? 0.0f : std::min (d, kDegreesPerCorrelation);
        effective.correl[i] = d / kDegreesPerCorrelation;
    }

    const float t = tilt * kTiltRangeDb;

    // With tilt 0.5, `t` is 12 dB: a pair at -20 dB with effective correlation 0.75 rises by 6 to
    // -14, and a centre at -20 falls to -32.
    for (int j = 0; j < kNumWeights; ++j)
    {
        const float w = base.weight[j];

        if (w <= kWeightFloorDb)
            effective.weight[j] = kWeightFloorDb;
        else if (j == kCentreWeight)
            effective.weight[j] = limitWeight (w - t);
        else
            effective.weight[j] = limitWeight (w + tiltShift (effective.correl[kWeightPanSlot[j]], t));
    }

    return effective;
}

float baseCorrelationFor (float effective, float spread) noexcept
{
    const float x = std::clamp (effective, 0.0f, 1.0f) * kDegreesPerCorrelation - spread;
    return x < 0.0f ? 0.0f : std::min (x, kDegreesPerCorrelation) / kDegreesPerCorrelation;
}

float baseWeightFor (float effectiveDb, float correlation, float tilt) noexcept
{
    if (effectiveDb <= kWeightFloorDb)
        return kWeightFloorDb;

    // For the centre, correlation 0 makes the shift `-t`, so subtracting it undoes the `w - t` in
    // `applyMacros`.
    return limitWeight (effectiveDb - tiltShift (correlation, tilt * kTiltRangeDb));
}
} // namespace orvane
