// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace orvane::loudness
{
/** The loudness figures of one signal from its K-weighted energy, hop by hop: ten hops make one
    100 ms step. Momentary (400 ms) and short-term (3 s) loudness are evaluated at every hop, so
    their maxima are at most a hop (10 ms) off the exact ones. Integrated loudness gates 400 ms
    blocks every step (BS.1770-4: absolute gate -70 LUFS, relative gate -10 LU); the loudness range
    takes the short-term loudness every step (EBU Tech 3342: 10 Hz, gates at -70 LUFS and -20 LU,
    10th to 95th percentile). */
class BlockStatistics
{
public:
    static constexpr int kHopsPerStep = 10;

    /** Frames in one 100 ms step, rounded as libebur128 does; at least one a hop. */
    static int stepFrames (double sampleRate);

    /** Frames in hop `hop` (0 to kHopsPerStep - 1) of a step: the step split as evenly as whole frames allow. */
    static int hopFrames (int stepFrames, int hop);

    /** `full`: also the range and the momentary and short-term maxima; otherwise only the integrated loudness. */
    BlockStatistics (double sampleRate, bool full);

    /** The next hop's weighted sum of squares over its frames. */
    void addHop (double energy);

    std::optional<double> integratedLufs() const;
    std::optional<double> rangeLu() const;

    /** The loudness range's ends: the gated short-term loudness's 10th and 95th percentiles, in LUFS. */
    std::optional<std::pair<double, double>> rangePercentilesLufs() const;
    std::optional<double> maxMomentaryLufs() const;
    std::optional<double> maxShortTermLufs() const;

    /** The momentary and short-term loudness at the end of every step, in LUFS (full scope only):
        element i is the value at (i + 1) steps, NaN where the window is not yet filled or is silent. */
    const std::vector<float>& momentarySeries() const { return momentarySteps; }
    const std::vector<float>& shortTermSeries() const { return shortTermSteps; }

private:
    static constexpr int kMomentarySteps = 4, kShortTermSteps = 30;
    static constexpr int kMomentaryHops = kMomentarySteps * kHopsPerStep, kShortTermHops = kShortTermSteps * kHopsPerStep;

    double windowSum (int hops) const;

    bool full;
    double momentaryFrames, shortTermFrames;
    std::vector<double> hopRing; // the last kShortTermHops hops' energies
    long long hops = 0;
    double momentarySum = 0.0, shortTermSum = 0.0; // running, made exact again every step
    double maxMomentary = 0.0, maxShortTerm = 0.0; // mean squares
    std::vector<double> gatingBlocks, shortTermBlocks; // mean squares above the absolute gate
    std::vector<float> momentarySteps, shortTermSteps;
};
} // namespace orvane::loudness
