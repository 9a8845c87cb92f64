// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace orvane
{
/** The auto and cross powers of L and R per bin, pooled over a band of bins around it and
    smoothed over frames: what the spectral upmix reads the direct part's direction and share
    from. Its resolution sets how sharp the reading is in frequency and how steady in time; a
    pooled power that jumps past twice its smoothed value is taken as it is, so onsets stay sharp. */
class BinStatistics
{
public:
    /** How wide a band the powers pool over, and how long they are smoothed. */
    struct Resolution
    {
        double poolErbs;
        int narrowestHalf; // bins each side, at least
        double seconds; // at least; low bins see few cycles and take longer
    };

    /** Sizes the tables for `bins` bins `binHz` apart, updated every `frameSeconds`; allocates. */
    void prepare (int bins, double binHz, double frameSeconds, const Resolution& resolution);

    /** Forgets what it has seen. */
    void reset() noexcept;

    /** Pools and smooths one frame's powers, given as prefix sums over the bins of |L|^2, |R|^2
        and the real and imaginary parts of L conj(R). */
    void update (const std::vector<double> (&prefix)[4]) noexcept;

    // Per bin: the smoothed powers, and the squared coherence that independent signals show at
    // this resolution, to be taken off.
    std::vector<double> ll, rr, re, im, coherenceBias;

private:
    std::vector<int> poolLow, poolHigh;
    std::vector<double> smoothing, poolScale;
};
} // namespace orvane
