// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane
{
/** A fixed delay of whole samples, for the signals that bypass the spectral path and
    must line up with it. A sample that is not finite goes in as silence, so one bad
    input sample cannot come out a latency later. */
class SampleDelay
{
public:
    /** Allocates; the line starts silent. */
    void prepare (int delaySamples)
    {
        line.assign ((size_t) std::max (1, delaySamples), 0.0f);
        position = 0;
    }

    void reset() noexcept
    {
        std::fill (line.begin(), line.end(), 0.0f);
        position = 0;
    }

    inline float process (float x) noexcept
    {
        const float y = line[position];
        line[position] = std::isfinite (x) ? x : 0.0f;
        position = position + 1 == line.size() ? 0 : position + 1;
        return y;
    }

private:
    std::vector<float> line { 0.0f };
    size_t position = 0;
};
} // namespace orvane
