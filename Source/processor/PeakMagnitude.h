// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace orvane
{
/** The largest |x| of a block, sixteen samples at a time into four accumulators: the compiler
    will not vectorise a plain float max reduction on its own, and one accumulator would wait on
    itself. An infinity wins the max; a NaN, which a max may drop, lives on in a sum beside it.
    A block that holds either has a NaN peak. */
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
    const auto larger = [] (Float4 a, Float4 b)
    {
        return a > b ? a : b;
    };

    Float4 most[4] {}, sum[2] {};
    int i = 0;

    for (; i + 16 <= numSamples; i += 16)
    {
        Float4 x[4];
        for (int j = 0; j < 4; ++j)
        {
            x[j] = magnitude (samples + i + 4 * j);
            most[j] = larger (most[j], x[j]);
        }
        sum[0] += x[0] + x[1];
        sum[1] += x[2] + x[3];
    }

    const Float4 m = larger (larger (most[0], most[1]), larger (most[2], most[3]));
    const Float4 total = sum[0] + sum[1];
    float peak = std::max ({ m[0], m[1], m[2], m[3] });
    bool anyNan = std::isnan (total[0] + total[1] + total[2] + total[3]);

    for (; i < numSamples; ++i)
    {
        const float x = std::abs (samples[i]);
        anyNan = anyNan || std::isnan (x);
        peak = std::max (peak, x);
    }

    return anyNan || std::isinf (peak) ? std::numeric_limits<float>::quiet_NaN() : peak;
}
} // namespace orvane
