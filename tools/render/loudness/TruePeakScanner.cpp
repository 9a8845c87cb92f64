// SPDX-License-Identifier: GPL-3.0-or-later
#include "TruePeakScanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace orvane::loudness
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// One prototype for both factors: a 49-tap Hann-windowed sinc, as libebur128 uses, so that the
// two meters agree to rounding.
constexpr int kPrototypeTaps = 49;
static_assert ((kPrototypeTaps + 3) / 4 - 1 == Kernels::k4xTaps && 4 - 1 == Kernels::k4xPhases);
static_assert ((kPrototypeTaps + 1) / 2 - 1 == Kernels::k2xTaps && 2 - 1 == Kernels::k2xPhases);

// Whether a stretch may skip interpolation is decided every this many frames: a whole number of
// the kernels' widest strides (3 or 4 vectors of up to 8 floats), and more than any history.
constexpr int kChunk = 192;
static_assert (kChunk > Kernels::k2xTaps && kChunk > Kernels::k4xTaps);

// Chunk peaks are found this many frames at a time.
constexpr int kSlice = 16 * kChunk;

// Float sums of 24 products stray from the exact sum by far less than this.
constexpr double kRoundingRoom = 1.0e-5;

/** The prototype's taps for every phase but the one on the samples, phase by phase, each newest
    sample first. */
std::vector<float> polyphase (int factor, int taps)
{
    std::vector<float> result ((size_t) ((factor - 1) * taps), 0.0f);
    for (int j = 0; j < kPrototypeTaps; ++j)
    {
        const int phase = j % factor;
        if (phase == 0)
            continue; // the samples themselves; the sample peak covers them
        const double m = j - (kPrototypeTaps - 1) / 2.0;
        const double sinc = std::sin (m * kPi / factor) / (m * kPi / factor);
        const double window = 0.5 * (1.0 - std::cos (2.0 * kPi * j / (kPrototypeTaps - 1)));
        result[(size_t) ((phase - 1) * taps + j / factor)] = (float) (sinc * window);
    }
    return result;
}
} // namespace

TruePeakScanner::Interpolator TruePeakScanner::interpolatorFor (double sampleRate)
{
    const bool fourTimes = sampleRate < 88200.0;
    Interpolator result;
    result.factor = fourTimes ? 4 : 2;
    result.taps = fourTimes ? Kernels::k4xTaps : Kernels::k2xTaps;
    result.delay = (kPrototypeTaps - 1) / 2 / result.factor;
    result.coefficients = polyphase (result.factor, result.taps);
    return result;
}

TruePeakScanner::TruePeakScanner (double sampleRate, std::vector<int> groupOfChannel, int numGroups,
                                  const Kernels& kernelSet)
    : kernels (kernelSet), groupOf (std::move (groupOfChannel))
{
    auto interpolator = interpolatorFor (sampleRate);
    const int factor = interpolator.factor;
    const int taps = interpolator.taps;
    interpolate = factor == 4 ? kernels.interpolatedPeak4x : kernels.interpolatedPeak2x;
    history = taps - 1;
    coefficients = std::move (interpolator.coefficients);

    for (int phase = 0; phase < factor - 1; ++phase)
    {
        double gain = 0.0;
        for (int t = 0; t < taps; ++t)
            gain += std::abs ((double) coefficients[(size_t) (phase * taps + t)]);
        reach = std::max (reach, gain);
    }
    reach *= 1.0 + kRoundingRoom;

    const int numChannels = (int) groupOf.size();
    buffers.assign ((size_t) numChannels, std::vector<float> ((size_t) (history + kChunk), 0.0f));
    samplePeaks.assign ((size_t) numChannels, 0.0f);
    squares.assign ((size_t) numChannels, {});
    historyBounds.assign ((size_t) numChannels, 0.0f);
    groupPeaks.assign ((size_t) numGroups, 0.0);
    groupPeakFrames.assign ((size_t) numGroups, -1);
}

double TruePeakScanner::sumOfSquares (int channel) const
{
    const auto& lanes = squares[(size_t) channel];
    return std::accumulate (lanes.begin(), lanes.end(), 0.0);
}

void TruePeakScanner::add (const float* const* channels, int frames)
{
    for (size_t c = 0; c < groupOf.size(); ++c)
    {
        const float* x = channels[c];
        float* buffer = buffers[c].data(); // the samples before this block, then room for a chunk
        for (int sliceStart = 0; sliceStart < frames; sliceStart += kSlice)
        {
            const int sliceFrames = std::min (kSlice, frames - sliceStart);
            float chunkPeaks[kSlice / kChunk];
            kernels.chunkPeaks (x + sliceStart, sliceFrames, kChunk, chunkPeaks, squares[c].data());

            for (int k = 0, done = sliceStart; done < sliceStart + sliceFrames; ++k, done += kChunk)
            {
                const int n = std::min (kChunk, frames - done);
                double& peak = groupPeaks[(size_t) groupOf[c]];
                const double before = peak;
                if (!mayRaisePeak ((int) c, chunkPeaks[k], n))
                    skipped += n;
                else
                {
                    // A chunk after the first has its history in the block itself.
                    const float* samples = x + done;
                    if (done < history)
                    {
                        std::memcpy (buffer + history, samples, sizeof (float) * (size_t) n);
                        samples = buffer + history;
                    }
                    peak = std::max (peak, (double) interpolate (samples, n, coefficients.data()));
                    interpolated += n;
                }

                // Rare after the first chunks, so finding the loudest sample costs nothing measurable.
                if (peak > before)
                {
                    const auto loudest = std::max_element (x + done, x + done + n, [] (float a, float b)
                                                           { return std::abs (a) < std::abs (b); });
                    groupPeakFrames[(size_t) groupOf[c]] = framesSeen + (loudest - x);
                }
            }
        }

        if (frames >= history)
        {
            std::memcpy (buffer, x + frames - history, sizeof (float) * (size_t) history);
        }
        else
        {
            std::memmove (buffer, buffer + frames, sizeof (float) * (size_t) (history - frames));
            std::memcpy (buffer + history - frames, x, sizeof (float) * (size_t) frames);
        }
    }
    framesSeen += frames;
}

double TruePeakScanner::truePeak (int group) const
{
    double peak = groupPeaks[(size_t) group];
    for (size_t c = 0; c < groupOf.size(); ++c)
        if (groupOf[c] == group)
            peak = std::max (peak, (double) tailPeak ((int) c));
    return peak;
}

long long TruePeakScanner::truePeakFrame (int group) const
{
    // A peak only the flush reaches lies among the last samples.
    return truePeak (group) > groupPeaks[(size_t) group] ? framesSeen - 1 : groupPeakFrames[(size_t) group];
}

float TruePeakScanner::tailPeak (int channel) const
{
    // The last `history` samples, then as many zeros: every interpolated value that a last
    // sample enters is taken.
    constexpr int kLongestHistory = std::max (Kernels::k4xTaps, Kernels::k2xTaps) - 1;
    float tail[2 * kLongestHistory] = {};
    std::memcpy (tail, buffers[(size_t) channel].data(), sizeof (float) * (size_t) history);
    return interpolate (tail + history, history, coefficients.data());
}

bool TruePeakScanner::mayRaisePeak (int channel, float chunkPeak, int frames)
{
    double& peak = groupPeaks[(size_t) groupOf[(size_t) channel]];
    samplePeaks[(size_t) channel] = std::max (samplePeaks[(size_t) channel], chunkPeak);
    peak = std::max (peak, (double) chunkPeak);

    // The samples before the chunk are bounded by the peak of the chunks they came in, which is
    // cheaper to keep than their own: a chunk at least as long as the history bounds it alone.
    float& historyBound = historyBounds[(size_t) channel];
    const float inputPeak = std::max (chunkPeak, historyBound);
    historyBound = frames >= history ? chunkPeak : inputPeak;
    return (double) inputPeak * reach > peak;
}
} // namespace orvane::loudness
