// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstring>

namespace orvane
{
/** Whether a block holds a NaN or an infinity: an exponent of all ones, tested on the bits so
    that the loop vectorises and no comparison can let a NaN through. */
inline bool hasNonFinite (const float* samples, int numSamples) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    std::uint32_t found = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        found |= (std::uint32_t) ((bits & exponentBits) == exponentBits);
    }

    return found != 0;
}

/** Replaces every NaN and infinity of a block with silence. */
inline void silenceNonFinite (float* samples, int numSamples) noexcept
{
    if (!hasNonFinite (samples, numSamples))
        return;

    for (int i = 0; i < numSamples; ++i)
        if (hasNonFinite (samples + i, 1))
            samples[i] = 0.0f;
}
} // namespace orvane
