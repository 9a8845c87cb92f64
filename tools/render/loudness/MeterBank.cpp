// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterBank.h"

#include "ScopedFlushToZero.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace orvane::loudness
{
namespace
{
// Measures several meters at once from one flat list of channels, the first meter's channels
// first. Samples pass through admit(), which replaces unusable ones, then addAdmitted() cuts the
// block into stretches and addStretch() feeds the peak scanner and the filters. Filtered energy
// gathers in hopEnergy until a hop is full, when endHop() weights it, sums it by meter and passes
// it to the statistics. figures() reads the results without changing them. Hop position and filter
// memory persist between calls, so blocks may be of any length.
std::vector<int> meterOfEachChannel (const std::vector<std::vector<double>>& channelWeights)
{
    std::vector<int> meters;
    for (size_t m = 0; m < channelWeights.size(); ++m)
        meters.insert (meters.end(), channelWeights[m].size(), (int) m);
    return meters;
}

std::vector<BlockStatistics> statisticsOf (size_t meters, double sampleRate, bool full)
{
    std::vector<BlockStatistics> result;
    for (size_t m = 0; m < meters; ++m)
        result.emplace_back (sampleRate, full);
    return result;
}

int countWeighted (const std::vector<std::vector<double>>& channelWeights)
{
    int count = 0;
    for (const auto& meter : channelWeights)
        count += (int) std::count_if (meter.begin(), meter.end(), [] (double weight) { return weight > 0.0; });
    return count;
}
} // namespace

// The filters are sized for the longest hop, a tenth of a step rounded up: a 4410-frame step needs
// 441 frames. addStretch() never passes them more than what is left of one hop.
MeterBank::MeterBank (double rate, const std::vector<std::vector<double>>& channelWeights, Scope scope,
                      const Kernels& kernelSet)
    : kernels (kernelSet),
      sampleRate (rate),
      measurable (KWeighting::isDefinedAt (sampleRate)),
      meterOf (meterOfEachChannel (channelWeights)),
      outOfRange (channelWeights.size(), 0),
      statistics (statisticsOf (channelWeights.size(), sampleRate, scope == Scope::full)),
      stepFrames (BlockStatistics::stepFrames (sampleRate)),
      filters (KWeighting::forSampleRate (sampleRate), countWeighted (channelWeights),
               (stepFrames + BlockStatistics::kHopsPerStep - 1) / BlockStatistics::kHopsPerStep, kernels)
{
    int channel = 0;
    for (size_t m = 0; m < channelWeights.size(); ++m)
        for (const double weight : channelWeights[m])
        {
            // Channels of zero weight skip the filters but still count for peaks and out-of-range
            // samples. Entries are pushed in meter order, which endHop() relies on.
            if (weight > 0.0)
                weighted.push_back ({ channel, (int) m, weight });
            ++channel;
        }

    if (scope == Scope::full)
        peaks = std::make_unique<TruePeakScanner> (sampleRate, meterOfEachChannel (channelWeights),
                                                   (int) channelWeights.size(), kernels);

    guarded.resize (meterOf.size());
    admitted.resize (meterOf.size());
    stretch.resize (meterOf.size());
    filterInputs.resize (weighted.size());
    hopEnergy.assign (weighted.size(), 0.0);
    framesLeftInHop = BlockStatistics::hopFrames (stepFrames, 0);
}

void MeterBank::add (const float* const* channels, int frames)
{
    addAdmitted (admit (channels, 0, (int) meterOf.size(), frames), frames);
}

// Only the entries from `first` to first + count - 1 are renewed, though the table returned covers
// every channel. It points at the caller's samples or at `guarded`, so it holds only while the
// caller's buffers live and until the next call for the same channels.
const float* const* MeterBank::admit (const float* const* channels, int first, int count, int frames)
{
    for (int c = first; c < first + count; ++c)
    {
        const float* x = channels[c];
        admitted[(size_t) c] = x;
        // The usual case costs one scan and no copy.
        if (kernels.allWithin (x, frames, kLargestSample))
            continue;

        auto& copy = guarded[(size_t) c];
        // The buffer only grows, so later blocks of the same size or smaller don't allocate.
        if (copy.size() < (size_t) frames)
            copy.resize ((size_t) frames);
        for (int i = 0; i < frames; ++i)
        {
            const bool inRange = std::abs (x[i]) <= kLargestSample; // false for NaN
            copy[(size_t) i] = inRange ? x[i] : 0.0f;
            // Counted per meter, not per channel: two bad samples in each of a meter's two
            // channels give 4.
            outOfRange[(size_t) meterOf[(size_t) c]] += inRange ? 0 : 1;
        }
        admitted[(size_t) c] = copy.data();
    }
    return admitted.data();
}

void MeterBank::addAdmitted (const float* const* channels, int frames)
{
    const ScopedFlushToZero flushToZero;
    for (int done = 0; done < frames; done += kStretchFrames)
    {
        for (size_t c = 0; c < meterOf.size(); ++c)
            stretch[c] = channels[c] + done;
        addStretch (stretch.data(), std::min (kStretchFrames, frames - done));
    }
}

void MeterBank::addStretch (const float* const* channels, int frames)
{
    // Peaks need no K-weighting, so they are taken even at rates too low for loudness.
    if (peaks != nullptr)
        peaks->add (channels, frames);
    if (!measurable)
        return;

    for (int done = 0; done < frames;)
    {
        // No piece crosses the end of a hop. With 480-frame hops, a 1000-frame stretch starting on
        // a hop is cut into 480, 480 and 40, leaving 440 for the next call.
        const int n = std::min (frames - done, framesLeftInHop);
        for (size_t i = 0; i < weighted.size(); ++i)
            filterInputs[i] = channels[weighted[i].channel] + done;
        filters.add (filterInputs.data(), n, hopEnergy.data());
        // Done before endHop() can run, so a non-finite energy does not reach the statistics,
        // where it would stay in the running sums. The channel loses only what it had gathered in
        // this hop.
        filters.resetNonFinite (hopEnergy.data());
        done += n;
        framesLeftInHop -= n;
        if (framesLeftInHop == 0)
            endHop();
    }
}

void MeterBank::endHop()
{
    size_t i = 0;
    for (size_t m = 0; m < statistics.size(); ++m)
    {
        double energy = 0.0;
        // `i` runs on from meter to meter, as `weighted` is sorted by meter. A meter without
        // weighted channels still adds a hop of zero energy, which keeps all meters at the same
        // hop.
        for (; i < weighted.size() && weighted[i].meter == (int) m; ++i)
            energy += weighted[i].weight * hopEnergy[i];
        statistics[m].addHop (energy);
    }
    // filters.add() accumulates, so the next hop must start from zero.
    std::fill (hopEnergy.begin(), hopEnergy.end(), 0.0);

    // Hops can differ in length when the step doesn't divide by ten, so the position within the
    // step is tracked.
    hop = (hop + 1) % BlockStatistics::kHopsPerStep;
    framesLeftInHop = BlockStatistics::hopFrames (stepFrames, hop);
}

MeterBank::Figures MeterBank::figures (int meter) const
{
    const auto& s = statistics[(size_t) meter];
    Figures figures;
    if (measurable)
    {
        // The empty third figure is filled in below if a peak was found.
        figures = { s.integratedLufs(), s.rangeLu(), std::nullopt, s.maxMomentaryLufs(), s.maxShortTermLufs() };
        if (const auto ends = s.rangePercentilesLufs())
            std::tie (figures.rangeLowLufs, figures.rangeHighLufs) = *ends;
    }
    else
        figures.notMeasurableReason = kRateTooLow;
    figures.outOfRangeSamples = outOfRange[(size_t) meter];
    // Silence leaves the true peak empty, as the logarithm of 0 is minus infinity. A peak of 0.5
    // reads about -6.02 dBTP, and frame 24000 at 48 kHz gives 0.5 s.
    if (peaks != nullptr && peaks->truePeak (meter) > 0.0)
    {
        figures.truePeakDbtp = 20.0 * std::log10 (peaks->truePeak (meter));
        figures.truePeakSeconds = (double) peaks->truePeakFrame (meter) / sampleRate;
    }
    return figures;
}

// Without the full scope there is no scanner and the result is 0, the same as for silence;
// sumOfSquares() does likewise.
float MeterBank::samplePeak (int channel) const
{
    return peaks != nullptr ? peaks->samplePeak (channel) : 0.0f;
}

double MeterBank::sumOfSquares (int channel) const
{
    return peaks != nullptr ? peaks->sumOfSquares (channel) : 0.0;
}
} // namespace orvane::loudness
