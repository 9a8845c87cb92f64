// SPDX-License-Identifier: GPL-3.0-or-later
#include "BlockStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::loudness
{
namespace
{
// Turns a stream of hop energies into momentary, short-term and integrated loudness and loudness
// range. Each hop enters a ring as long as the short-term window and updates two sliding sums; at
// the end of a step, blocks above the absolute gate are stored for later. The queries apply their
// relative gates to those stored blocks, so they can be asked at any point between hops. Values
// stay mean squares until the last moment, as averaging must happen on energy, not on decibels.
// Without full measurement only the integrated figure's blocks are collected.
constexpr double kLoudnessOffsetDb = -0.691;
constexpr double kAbsoluteGateLufs = -70.0;
constexpr double kIntegratedRelativeGateLu = -10.0, kRangeRelativeGateLu = -20.0;
constexpr double kRangeLowPercentile = 0.10, kRangeHighPercentile = 0.95;

// Room for ten minutes of 100 ms blocks before the block lists grow.
constexpr size_t kReservedBlocks = 6000;

// Needs a mean square above 0, which loudness() checks for its callers; 1.0 gives -0.691 LUFS.
double lufsOf (double meanSquare) { return 10.0 * std::log10 (meanSquare) + kLoudnessOffsetDb; }
double meanSquareOf (double lufs) { return std::pow (10.0, (lufs - kLoudnessOffsetDb) / 10.0); }
// Leaves out the offset because it converts a difference: -10 LU is a factor of 0.1, -20 LU one of
// 0.01.
double ratioOf (double lu) { return std::pow (10.0, lu / 10.0); }

// Held as a mean square so that blocks are compared with the gate without taking a logarithm each
// time.
const double kAbsoluteGate = meanSquareOf (kAbsoluteGateLufs);

std::optional<double> loudness (double meanSquare)
{
    return meanSquare > 0.0 ? std::optional<double> (lufsOf (meanSquare)) : std::nullopt;
}

// NaN marks an entry whose window is not yet full or is silent.
float seriesValue (double meanSquare, bool defined)
{
    return defined && meanSquare > 0.0 ? (float) lufsOf (meanSquare) : std::numeric_limits<float>::quiet_NaN();
}

/** The mean of the blocks at or above `gate`. */
double gatedMean (const std::vector<double>& blocks, double gate)
{
    double sum = 0.0;
    size_t count = 0;
    for (const double block : blocks)
        if (block >= gate)
        {
            sum += block;
            ++count;
        }
    // The 0.0 for no matching block is turned into "no value" by loudness().
    return count > 0 ? sum / (double) count : 0.0;
}
} // namespace

int BlockStatistics::stepFrames (double sampleRate)
{
    // Below 100 Hz, which no audio file has, a hop still holds a frame.
    return std::max (kHopsPerStep, (int) ((std::lround (sampleRate) + 5) / 10));
}

// Subtracts rounded-down boundaries, so the hops of a step always add up to exactly its frames. A
// step of 10 frames cut in four would give 2, 3, 2, 3.
int BlockStatistics::hopFrames (int step, int hop)
{
    return (int) ((long long) (hop + 1) * step / kHopsPerStep - (long long) hop * step / kHopsPerStep);
}

BlockStatistics::BlockStatistics (double sampleRate, bool measureAll)
    : full (measureAll),
      momentaryFrames ((double) (kMomentarySteps * stepFrames (sampleRate))),
      shortTermFrames ((double) (kShortTermSteps * stepFrames (sampleRate))),
      hopRing ((size_t) kShortTermHops, 0.0)
{
    gatingBlocks.reserve (kReservedBlocks);
    if (full)
    {
        shortTermBlocks.reserve (kReservedBlocks);
        momentarySteps.reserve (kReservedBlocks);
        shortTermSteps.reserve (kReservedBlocks);
    }
}

// The count must not exceed the hops added so far or the ring's length.
double BlockStatistics::windowSum (int count) const
{
    // The ring in at most two stretches, each summed four ways at once.
    const auto sum = [this] (size_t from, size_t to)
    {
        double s[4] = {};
        size_t h = from;
        for (; h + 4 <= to; h += 4)
            for (size_t k = 0; k < 4; ++k)
                s[k] += hopRing[h + k];
        for (; h < to; ++h)
            s[0] += hopRing[h];
        return (s[0] + s[1]) + (s[2] + s[3]);
    };
    // Equal ends mean either an empty window or the whole ring, which the count tells apart. In a
    // ring of 120 after 125 hops, a window of 16 runs over slots 109 to 119 and then 0 to 4.
    const auto end = (size_t) (hops % kShortTermHops), start = (size_t) ((hops - count) % kShortTermHops);
    return start < end || count == 0 ? sum (start, end) : sum (start, hopRing.size()) + sum (0, end);
}

void BlockStatistics::addHop (double energy)
{
    // The meter bank clears a filter that went non-finite; a hop it has cleared counts as silent
    // rather than making the running sums NaN for the rest of the programme.
    if (!std::isfinite (energy))
        energy = 0.0;
    // This slot holds the hop that leaves the short-term window, so it is read before being
    // overwritten.
    double& slot = hopRing[(size_t) (hops % kShortTermHops)];
    const double leaving = slot;
    const double leavingMomentary = hops >= kMomentaryHops ? hopRing[(size_t) ((hops - kMomentaryHops) % kShortTermHops)] : 0.0;
    slot = energy;
    ++hops;

    // Running sums drift by a few ulps a hop; each step they are summed afresh.
    const bool stepEnds = hops % kHopsPerStep == 0;
    // The ring and the hop count are already updated here, so a fresh sum includes the new hop.
    momentarySum = stepEnds ? windowSum (std::min<long long> (hops, kMomentaryHops)) : momentarySum + energy - leavingMomentary;
    if (full)
        shortTermSum = stepEnds ? windowSum (std::min<long long> (hops, kShortTermHops)) : shortTermSum + energy - leaving;

    // Subtracting old hops can leave a tiny negative remainder, which the clamp removes.
    const double momentary = std::max (0.0, momentarySum) / momentaryFrames;
    const double shortTerm = std::max (0.0, shortTermSum) / shortTermFrames;
    if (hops >= kMomentaryHops)
    {
        // Gating blocks are taken at step ends only, whereas the maximum follows every hop.
        if (stepEnds && momentary >= kAbsoluteGate)
            gatingBlocks.push_back (momentary);
        if (full)
            maxMomentary = std::max (maxMomentary, momentary);
    }
    if (full && hops >= kShortTermHops)
    {
        if (stepEnds && shortTerm >= kAbsoluteGate)
            shortTermBlocks.push_back (shortTerm);
        maxShortTerm = std::max (maxShortTerm, shortTerm);
    }
    // Adds an entry for every step, even before the windows fill, so an index always maps to a
    // time.
    if (full && stepEnds)
    {
        momentarySteps.push_back (seriesValue (momentary, hops >= kMomentaryHops));
        shortTermSteps.push_back (seriesValue (shortTerm, hops >= kShortTermHops));
    }
}

std::optional<double> BlockStatistics::integratedLufs() const
{
    if (gatingBlocks.empty())
        return std::nullopt;
    // Stored blocks have passed the absolute gate already, so gate 0.0 averages them all. For 0.1,
    // 0.1 and 0.001 the mean is 0.067 and the gate 0.0067; the third drops out and 0.1 gives
    // -10.691 LUFS.
    const double relativeGate = gatedMean (gatingBlocks, 0.0) * ratioOf (kIntegratedRelativeGateLu);
    return loudness (gatedMean (gatingBlocks, relativeGate));
}

std::optional<double> BlockStatistics::rangeLu() const
{
    const auto ends = rangePercentilesLufs();
    return ends ? std::optional<double> (ends->second - ends->first) : std::nullopt;
}

std::optional<std::pair<double, double>> BlockStatistics::rangePercentilesLufs() const
{
    if (shortTermBlocks.empty())
        return std::nullopt;
    // The gate is a hundredth of the mean, so the loudest block always passes and the percentiles
    // have at least one value to pick from.
    const double relativeGate = gatedMean (shortTermBlocks, 0.0) * ratioOf (kRangeRelativeGateLu);
    std::vector<double> gated;
    gated.reserve (shortTermBlocks.size());
    std::copy_if (shortTermBlocks.begin(), shortTermBlocks.end(), std::back_inserter (gated),
                  [relativeGate] (double block) { return block >= relativeGate; });
    std::sort (gated.begin(), gated.end());

    // Tech 3342's percentiles: the nearest rank, counted from 0.
    const auto percentile = [&gated] (double p) { return gated[(size_t) ((double) (gated.size() - 1) * p + 0.5)]; };
    // With 21 sorted blocks the ranks are 2 and 19; a single block serves as both ends, giving a
    // range of 0.
    return std::pair (lufsOf (percentile (kRangeLowPercentile)), lufsOf (percentile (kRangeHighPercentile)));
}

std::optional<double> BlockStatistics::maxMomentaryLufs() const
{
    return loudness (maxMomentary);
}

std::optional<double> BlockStatistics::maxShortTermLufs() const
{
    return loudness (maxShortTerm);
}
} // namespace orvane::loudness
