// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockStatistics.h"
#include "FilterBank.h"
#include "TruePeakScanner.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvane::loudness
{
/** EBU R 128 loudness meters for several signals at once, as a render measures its input, its
    output and a fold-down: one filter bank for every channel, one true-peak scanner, and the
    block statistics of each meter. Allocates nothing per block. */
class MeterBank
{
public:
    /** What is measured: everything, or only the integrated loudness, which is cheaper. */
    enum class Scope
    {
        full,
        integratedOnly
    };

    /** Measured figures; empty where the signal is too short or silent to measure. */
    struct Figures
    {
        std::optional<double> integratedLufs, rangeLu, truePeakDbtp, maxMomentaryLufs, maxShortTermLufs;
    };

    /** Each meter's channels with their BS.1770-4 weights (0 leaves a channel out of the
        loudness, as LFE is, but not out of the true peak). Blocks then hold every meter's
        channels, meter after meter. */
    MeterBank (double sampleRate, const std::vector<std::vector<double>>& channelWeights, Scope scope,
               const Kernels& kernels = Kernels::best());

    /** One block, a pointer per channel. */
    void add (const float* const* channels, int frames);

    Figures figures (int meter) const;

    /** A channel's sample peak as a linear magnitude, and its plain (unweighted) sum of squares;
        measured in full scope only. */
    float samplePeak (int channel) const;
    double sumOfSquares (int channel) const;

    /** The true-peak scanner, where the scope has one. */
    const TruePeakScanner* truePeaks() const { return peaks.get(); }

private:
    /** A channel that counts towards a meter's loudness. */
    struct Weighted
    {
        int channel, meter;
        double weight;
    };

    void endHop();

    std::vector<Weighted> weighted;
    std::vector<BlockStatistics> statistics; // per meter
    int stepFrames;
    FilterBank filters;
    std::unique_ptr<TruePeakScanner> peaks;
    std::vector<const float*> filterInputs; // the weighted channels of the current stretch
    std::vector<double> hopEnergy; // per weighted channel, of the hop so far
    int hop = 0, framesLeftInHop = 0;
};
} // namespace orvane::loudness
