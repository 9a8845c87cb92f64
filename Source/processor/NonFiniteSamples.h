// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

namespace orvane
{
/** Replaces every NaN and infinity of a block with silence. */
inline void silenceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (!std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
} // namespace orvane
