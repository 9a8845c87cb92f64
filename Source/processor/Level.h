// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

/** Levels in dB, their silent floor and the normalised weight that the panner
    and the editor pass around: the one definition every part converts with. */
namespace orvane::level
{
constexpr double kFloorDb = -70.0; // silent; also how "off" is written
constexpr double kOffThresholdDb = -69.5; // a level at or below this counts as off
constexpr double kWeightSpanDb = 70.0; // a normalised weight of 0 is the floor, 1 is 0 dB

/** The linear gain of `db`: 0 at or below the floor. */
inline double gainOf (double db) noexcept
{
    return db <= kFloorDb ? 0.0 : std::pow (10.0, db / 20.0);
}

/** The level a normalised weight stands for. */
template <typename T>
constexpr T dbOfWeight (T weight) noexcept
{
    return T (kWeightSpanDb) * weight - T (kWeightSpanDb);
}

/** The normalised weight of a level, unclamped. */
template <typename T>
constexpr T weightOfDb (T db) noexcept
{
    return (db + T (kWeightSpanDb)) / T (kWeightSpanDb);
}
} // namespace orvane::level
