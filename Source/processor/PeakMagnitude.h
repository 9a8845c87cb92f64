// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace orvane
{
/** The largest |x| of a block, four lanes at a time with two accumulators:
    the compiler will not vectorise a plain float max reduction on its own.
    A NaN sample may or may not win; callers treat a non-finite peak as none. */
inline float peakMagnitude (const float* samples, int numSamples) noexcept
{
    using Float4 = float __attribute__ ((vector_size (16)));
    using Int4 = std::int32_t __attribute__ ((vector_size (16)));
    constexpr std::int32_t magnitudeBits = 0x7fffffff;

    const auto magnitude = [] (const float* p)
    {
        Float4 v;
        std::memcpy (&v, p, sizeof (v));
        return (Float4) ((Int4) v & magnitudeBits);
    };

    Float4 a {}, b {};
    int i = 0;

    for (; i + 8 <= numSamples; i += 8)
    {
        const Float4 x = magnitude (samples + i), y = magnitude (samples + i + 4);
        a = a > x ? a : x;
        b = b > y ? b : y;
    }

    a = a > b ? a : b;
    float peak = std::max ({ a[0], a[1], a[2], a[3] });

    for (; i < numSamples; ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}
} // namespace orvane
