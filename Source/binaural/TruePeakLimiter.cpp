// SPDX-License-Identifier: GPL-3.0-or-later
#include "binaural/TruePeakLimiter.h"

#include "loudness/TruePeakScanner.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
// Float sums of a dozen products stray from the exact sum by far less than this.
constexpr double kRoundingRoom = 1.0e-5;

/** Moves a ring's index on by one. */
inline int next (int at, int size) noexcept
{
    return at + 1 == size ? 0 : at + 1;
}
} // namespace

// The order matters: latency() is used to size the delay lines, so the look-ahead and the
// interpolator's delay must be set before them.
void TruePeakLimiter::prepare (double sampleRate, double ceilingDbtp)
{
    auto interpolator = loudness::TruePeakScanner::interpolatorFor (sampleRate);
    factor = interpolator.factor;
    taps = interpolator.taps;
    interpolatorDelay = interpolator.delay;
    coefficients = std::move (interpolator.coefficients);
    ceiling = std::pow (10.0, ceilingDbtp / 20.0);
    release = 1.0 - std::exp (-1.0 / (kReleaseSeconds * sampleRate));
    lookAhead = std::max (1, (int) std::lround (kLookAheadSeconds * sampleRate));
    // Starts at 1 because the samples themselves count as peaks too. The loop takes the sum of
    // each phase's absolute coefficients, the largest output that inputs of magnitude 1 can
    // produce.
    reach = 1.0;
    for (int phase = 0; phase < factor - 1; ++phase)
    {
        double sum = 0.0;
        for (int t = 0; t < taps; ++t)
            sum += std::abs ((double) coefficients[(size_t) (phase * taps + t)]);
        reach = std::max (reach, sum * (1.0 + kRoundingRoom));
    }

    for (auto& channel : staged)
        channel.assign ((size_t) (taps + kChunk), 0.0f);
    sums.assign ((size_t) kChunk, 0.0f);
    needed.assign ((size_t) kChunk, 1.0f);
    // The window of minima is one longer than the glide: at 48 kHz the look-ahead is 72 samples,
    // the window 74 and the glide 73.
    minima.assign ((size_t) lookAhead + 2, 1.0);
    minimaAt.assign ((size_t) lookAhead + 2, 0);
    glide.assign ((size_t) lookAhead + 1, 1.0);
    for (auto& channel : delayed)
        channel.assign ((size_t) latency(), 0.0f);
    reset();
}

void TruePeakLimiter::reset() noexcept
{
    for (auto& channel : staged)
        std::fill (channel.begin(), channel.end(), 0.0f);
    for (auto& channel : delayed)
        std::fill (channel.begin(), channel.end(), 0.0f);
    std::fill (glide.begin(), glide.end(), 1.0);
    // Has to match the ring of ones just filled, so that the first averages come out at unity
    // gain.
    glideSum = (double) glide.size();
    released = 1.0;
    glideAt = delayedAt = 0;
    stagedPeak = 0.0f;
    minimaFront = minimaCount = 0;
    sampleCount = 0;
}

void TruePeakLimiter::findNeededGains (int frames) noexcept
{
    // No value between samples exceeds the samples it is made of times the interpolator's reach,
    // so a chunk that cannot reach the ceiling needs no interpolation.
    float chunkPeak = 0.0f;
    for (const auto& channel : staged)
        for (int i = 0; i < frames; ++i)
            chunkPeak = std::max (chunkPeak, std::abs (channel[(size_t) (taps + i)]));
    // The history's peak counts as well, because the first frames of the chunk are interpolated
    // partly from it.
    const bool underCeiling = (double) std::max (chunkPeak, stagedPeak) * reach <= ceiling;
    // A chunk of at least `taps` frames replaces the whole history, so its own peak is enough.
    // After a shorter one, older samples remain and the old peak is kept; the bound may then be
    // too high, which costs an interpolation but misses no peak.
    stagedPeak = frames >= taps ? chunkPeak : std::max (chunkPeak, stagedPeak);
    if (underCeiling)
    {
        std::fill (needed.begin(), needed.begin() + frames, 1.0f);
        return;
    }

    std::fill (needed.begin(), needed.begin() + frames, 0.0f); // the peaks, until the end
    for (const auto& channel : staged)
    {
        const float* x = channel.data() + taps; // x[i - t] reaches back into the history
        for (int i = 0; i < frames; ++i)
            needed[(size_t) i] = std::max (
                { needed[(size_t) i], std::abs (x[i - interpolatorDelay]), std::abs (x[i + 1 - interpolatorDelay]) });
        // Covers the phases between the samples; the samples themselves were taken directly above.
        for (int phase = 0; phase < factor - 1; ++phase)
        {
            std::fill (sums.begin(), sums.begin() + frames, 0.0f);
            for (int t = 0; t < taps; ++t)
            {
                const float c = coefficients[(size_t) (phase * taps + t)];
                for (int i = 0; i < frames; ++i)
                    sums[(size_t) i] += c * x[i - t];
            }
            for (int i = 0; i < frames; ++i)
                needed[(size_t) i] = std::max (needed[(size_t) i], std::abs (sums[(size_t) i]));
        }
    }
    const auto top = (float) ceiling;
    // Turns peaks into gains: under a ceiling of -1 dBTP, about 0.891, a peak of 1.2 needs a gain
    // of about 0.743.
    for (int i = 0; i < frames; ++i)
        needed[(size_t) i] = needed[(size_t) i] > top ? top / needed[(size_t) i] : 1.0f;
}

void TruePeakLimiter::process (float* left, float* right, int frames) noexcept
{
    float* channels[2] = { left, right };
    const int window = (int) minima.size(), spread = (int) glide.size(), held = (int) delayed[0].size();
    for (int start = 0; start < frames; start += kChunk)
    {
        const int n = std::min (kChunk, frames - start);
        // Staged before the loop below overwrites the caller's buffers with the delayed output.
        for (int c = 0; c < 2; ++c)
            std::copy (channels[c] + start, channels[c] + start + n, staged[c].begin() + taps);
        findNeededGains (n);
        // Moves the newest `taps` samples to the front as history for the next chunk. A short
        // chunk makes the ranges overlap, which a forward copy towards the front handles.
        for (auto& channel : staged)
            std::copy (channel.begin() + n, channel.begin() + n + taps, channel.begin());

        for (int i = 0; i < n; ++i)
        {
            // The smallest gain needed over the window: it covers both sides of every value between
            // the samples, and reaches as far ahead of the output as the glide is long.
            const double gainNeeded = needed[(size_t) i];
            // Earlier entries that are no smaller than the new one can't be the minimum again, as
            // they would leave the window before it. With 0.5, 0.8, 0.9 queued, a 0.7 leaves 0.5,
            // 0.7.
            while (minimaCount > 0 && minima[(size_t) ((minimaFront + minimaCount - 1) % window)] >= gainNeeded)
                --minimaCount;
            const int back = (minimaFront + minimaCount) % window;
            minima[(size_t) back] = gainNeeded;
            minimaAt[(size_t) back] = sampleCount;
            ++minimaCount;
            if (minimaAt[(size_t) minimaFront] <= sampleCount - window)
            {
                minimaFront = next (minimaFront, window);
                --minimaCount;
            }
            ++sampleCount;
            const double lowest = minima[(size_t) minimaFront];

            // Falls at once to a lower minimum, since the averaging below does the smoothing;
            // rises by a fraction of the remaining distance, towards the current minimum rather
            // than unity.
            if (lowest < released)
                released = lowest;
            else if (released < 1.0)
                released += release * (lowest - released);
            // Swapping the oldest value for the newest keeps the sum current without adding up the
            // ring. The average turns a sudden drop into a straight ramp: from 1 to 0.5 over 73
            // values, it falls by 0.5/73 a sample.
            glideSum += released - glide[(size_t) glideAt];
            glide[(size_t) glideAt] = released;
            glideAt = next (glideAt, spread);
            // The running sum gathers rounding errors, so the average is capped to keep the gain
            // from creeping above unity.
            const auto gain = (float) std::min (1.0, glideSum / (double) spread);

            for (int c = 0; c < 2; ++c)
            {
                auto& line = delayed[c];
                float& sample = channels[c][start + i];
                // The oldest sample is taken out before the new one goes into its slot, so the
                // gain meets audio that entered latency() samples earlier.
                const float out = line[(size_t) delayedAt];
                line[(size_t) delayedAt] = sample;
                sample = gain * out;
            }
            delayedAt = next (delayedAt, held);
        }
    }
}
} // namespace orvane
