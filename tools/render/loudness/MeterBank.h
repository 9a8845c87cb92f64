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

    /** Measured figures; empty where the signal is too short or silent to measure, or where its
        loudness cannot be measured at all (`notMeasurableReason` then says why; the true peak is
        still measured). */
    struct Figures
    {
        std::optional<double> integratedLufs, rangeLu, truePeakDbtp, maxMomentaryLufs, maxShortTermLufs;
        const char* notMeasurableReason = nullptr;
        /** Samples of the meter's channels beyond +-kLargestSample or not finite: measured as 0. */
        long long outOfRangeSamples = 0;
        /** Where the true peak lies, from the start. */
        std::optional<double> truePeakSeconds;
        /** The loudness range's ends: its 10th and 95th percentiles. */
        std::optional<double> rangeLowLufs, rangeHighLufs;
    };

    /** The largest magnitude measured (+300 dBFS): far beyond any programme, and small enough
        that no square or sum of the meter's overflows. */
    static constexpr float kLargestSample = 1.0e15f;

    /** Why no loudness is measured at a rate below KWeighting::kMinimumSampleRate. */
    static constexpr const char* kRateTooLow =
        "the sample rate is below 2000 Hz, where BS.1770's K-weighting is not defined";

    /** Each meter's channels with their BS.1770-4 weights (0 leaves a channel out of the
        loudness, as LFE is, but not out of the true peak). Blocks then hold every meter's
        channels, meter after meter. */
    MeterBank (double sampleRate, const std::vector<std::vector<double>>& channelWeights, Scope scope,
               const Kernels& kernels = Kernels::best());

    /** One block, a pointer per channel. */
    void add (const float* const* channels, int frames);

    /** Channels `first` to `first + count - 1` of a block as the meters measure them: samples
        out of range (see Figures::outOfRangeSamples) replaced by 0 and counted. The pointers,
        one per channel of the bank, hold until the next call; a caller that builds channels from
        others (a fold-down) builds them from these, and so checks no sample twice. */
    const float* const* admit (const float* const* channels, int first, int count, int frames);

    /** One block whose every channel admit() has returned. */
    void addAdmitted (const float* const* channels, int frames);

    Figures figures (int meter) const;

    /** The meter's momentary and short-term loudness every 100 ms step, in full scope: see
        BlockStatistics::momentarySeries(). */
    const std::vector<float>& momentarySeries (int meter) const { return statistics[(size_t) meter].momentarySeries(); }
    const std::vector<float>& shortTermSeries (int meter) const { return statistics[(size_t) meter].shortTermSeries(); }

    /** The series' step: 100 ms in whole frames. */
    double stepSeconds() const { return stepFrames / sampleRate; }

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

    /** One stretch of no more than kStretchFrames frames, its out-of-range samples replaced. */
    void addStretch (const float* const* channels, int frames);

    /** Frames measured at a time: the true-peak scanner's chunks start afresh at each stretch. */
    static constexpr int kStretchFrames = 2048;

    const Kernels& kernels;
    double sampleRate;
    bool measurable;
    std::vector<int> meterOf; // per channel
    std::vector<long long> outOfRange; // per meter
    std::vector<std::vector<float>> guarded; // per channel, made when first needed
    std::vector<const float*> admitted, stretch; // per channel: the block, and the current stretch of it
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
