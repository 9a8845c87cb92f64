// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace orvane
{
/** Keeps a stereo signal's true peak under a ceiling without clipping it: the peaks between the
    samples are found by the loudness meter's own oversampling, and one gain for both channels
    glides down over a short look-ahead to meet each peak and recovers slowly after it. A signal
    that stays under the ceiling passes unchanged, only delayed by latency() samples. */
class TruePeakLimiter
{
public:
    /** How long the gain takes to reach a peak: short enough to pass transients' attack, long
        enough that the gain's glide adds no audible distortion. */
    static constexpr double kLookAheadSeconds = 0.0015;

    /** The time constant of the gain's recovery after a peak. */
    static constexpr double kReleaseSeconds = 0.1;

    /** Sizes everything for a rate and a ceiling in dBTP; allocates. */
    void prepare (double sampleRate, double ceilingDbtp);

    /** Forgets the signal and the gain. */
    void reset() noexcept;

    /** Limits both channels in place. No allocation, lock or system call. */
    void process (float* left, float* right, int frames) noexcept;

    int latency() const noexcept { return lookAhead + interpolatorDelay; }

private:
    /** Frames whose needed gains are found at a time. */
    static constexpr int kChunk = 256;

    /** Each of the chunk's samples' needed gain at most: the ceiling over the largest value
        between the samples `interpolatorDelay` and `interpolatorDelay - 1` before it. */
    void findNeededGains (int frames) noexcept;

    double ceiling = 1.0, release = 1.0;
    double reach = 1.0; // the most any phase of the interpolator can make of a sample's magnitude
    int factor = 4, taps = 0, interpolatorDelay = 0, lookAhead = 0;
    std::vector<float> coefficients;

    // Per channel: the last `taps` samples, then the chunk.
    std::vector<float> staged[2];
    float stagedPeak = 0.0f; // at least the largest magnitude of the history
    std::vector<float> sums, needed; // per frame of the chunk

    // The needed gains of the last lookAhead + 2 samples, as a queue of ever larger minima.
    std::vector<double> minima;
    std::vector<long long> minimaAt;
    int minimaFront = 0, minimaCount = 0;
    long long sampleCount = 0;

    double released = 1.0; // the held minimum after the recovery's glide
    std::vector<double> glide; // the last lookAhead + 1 released gains, averaged for the output
    double glideSum = 0.0;
    int glideAt = 0;

    std::vector<float> delayed[2]; // the input, held for latency() samples
    int delayedAt = 0;
};
} // namespace orvane
