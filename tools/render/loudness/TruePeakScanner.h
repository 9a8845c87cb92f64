// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Kernels.h"

#include <array>
#include <cstddef>
#include <vector>

namespace orvane::loudness
{
/** The true peak of groups of channels (ITU-R BS.1770-4 Annex 2), and each channel's sample peak
    and plain energy on the way: each channel interpolated by
    polyphase oversampling, 4x below 88.2 kHz and 2x from there up, and the larger of that and
    the sample peak. A stretch whose samples, times the interpolator's largest gain, cannot beat
    its group's peak so far is not interpolated: skipping it cannot change the result. */
class TruePeakScanner
{
public:
    /** The interpolator a rate is measured with, so that what limits a true peak sees what measures it:
        `coefficients` holds, for each of the `factor - 1` phases between the samples, `taps` weights,
        newest sample first; the value a phase gives at sample n lies between n - delay and
        n - delay + 1. */
    struct Interpolator
    {
        int factor = 4, taps = Kernels::k4xTaps, delay = 6;
        std::vector<float> coefficients;
    };
    static Interpolator interpolatorFor (double sampleRate);

    /** `groupOfChannel` names each channel's group, from 0 to numGroups - 1; a group may have none. */
    TruePeakScanner (double sampleRate, std::vector<int> groupOfChannel, int numGroups, const Kernels& kernels);

    void add (const float* const* channels, int frames);

    /** The group's true peak as a linear magnitude, 0 for silence: the interpolator flushed with
        zeros, so that the values between the last samples count too. */
    double truePeak (int group) const;

    /** Where the group's true peak lies, as a frame from the start: its chunk's loudest sample,
        within a few milliseconds of the interpolated peak; -1 for silence. */
    long long truePeakFrame (int group) const;

    /** The channel's sample peak as a linear magnitude. */
    float samplePeak (int channel) const { return samplePeaks[(std::size_t) channel]; }

    /** The channel's plain sum of squares, read on the same pass as its peak. */
    double sumOfSquares (int channel) const;

    /** Frames interpolated and frames skipped so far, over all channels. */
    long long interpolatedFrames() const { return interpolated; }
    long long skippedFrames() const { return skipped; }

private:
    /** Takes a chunk's sample peak, and tells whether interpolating it could raise its group's peak. */
    bool mayRaisePeak (int channel, float chunkPeak, int frames);

    /** The largest interpolated value that the channel's last samples give as zeros follow them. */
    float tailPeak (int channel) const;

    const Kernels& kernels;
    float (*interpolate) (const float*, int, const float*);
    int history; // samples before the first that an interpolated value depends on
    std::vector<float> coefficients;
    double reach = 1.0; // the largest gain any phase can give, with room for float rounding
    std::vector<int> groupOf;
    std::vector<std::vector<float>> buffers; // per channel: the last `history` samples, then a chunk
    std::vector<float> samplePeaks;
    std::vector<std::array<double, Kernels::kLanes>> squares; // per channel, lane by lane
    std::vector<float> historyBounds; // per channel: at least the largest magnitude in its history
    std::vector<double> groupPeaks;
    std::vector<long long> groupPeakFrames;
    long long framesSeen = 0;
    long long interpolated = 0, skipped = 0;
};
} // namespace orvane::loudness
