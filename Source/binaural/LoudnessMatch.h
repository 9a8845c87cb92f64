// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loudness/KWeighting.h"

#include <vector>

namespace orvane
{
/** The gain that plays the headphone preview at the loudness of the stereo it comes from, moving
    as slowly as a loudness-matched A/B: the ratio of the two signals' K-weighted power, each
    averaged over the last few seconds, the input's lined up with the preview's lag. In silence
    the gain holds. */
class LoudnessMatch
{
public:
    /** The averages' time constant: short-term loudness' window. */
    static constexpr double kWindowSeconds = 3.0;

    /** The gain's range, in dB: a preview that all but vanishes is not made up for without end. */
    static constexpr double kLowestDb = -30.0, kHighestDb = 12.0;

    /** Sizes everything for a rate and a preview that lags its input by `lag` samples; allocates. */
    void prepare (double sampleRate, int lag);

    /** Forgets both signals, and the gain goes back to unity. */
    void reset() noexcept;

    /** Takes a block of the input, heard at `inputGain`, and of the preview as rendered, and returns
        the gain for the preview at the block's end. No allocation, lock or system call. */
    float process (const float* inputLeft, const float* inputRight, float inputGain, const float* previewLeft,
                   const float* previewRight, int frames) noexcept;

private:
    /** One channel's K-weighting. */
    struct Weighted
    {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
        double next (double x, const loudness::KWeighting& k) noexcept;
    };

    loudness::KWeighting weighting;
    Weighted channels[4]; // the input's two, then the preview's
    std::vector<double> laggedInput; // the input's weighted power, sample by sample, for `lag` samples
    int laggedAt = 0;
    double smoothing = 0.0, inputPower = 0.0, previewPower = 0.0;
    float gain = 1.0f;
};
} // namespace orvane
