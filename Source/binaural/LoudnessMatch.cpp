// SPDX-License-Identifier: GPL-3.0-or-later
#include "binaural/LoudnessMatch.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
// Below BS.1770's absolute gate, -70 LUFS, the input is silence and says nothing of the preview.
const double kSilentPower = std::pow (10.0, (-70.0 + 0.691) / 10.0);
} // namespace

// Runs the shelf into the high-pass. The shelf's past outputs y1 and y2 are also the high-pass's
// past inputs, so the history may move on only after both results are known.
double LoudnessMatch::Weighted::next (double x, const loudness::KWeighting& k) noexcept
{
    const double y = k.shelfB0 * x + k.shelfB1 * x1 + k.shelfB2 * x2 - k.shelfA1 * y1 - k.shelfA2 * y2;
    const double z = k.highPassB0 * (y - 2.0 * y1 + y2) - k.highPassA1 * z1 - k.highPassA2 * z2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    z2 = z1;
    z1 = z;
    return z;
}

void LoudnessMatch::prepare (double sampleRate, int lag)
{
    weighting = loudness::KWeighting::forSampleRate (sampleRate);
    // The share of each new sample in the average: about 0.0000069 at 48 kHz.
    smoothing = 1.0 - std::exp (-1.0 / (kWindowSeconds * sampleRate));
    // At least one slot, as process() takes the index modulo this size.
    laggedInput.assign ((size_t) std::max (1, lag), 0.0);
    reset();
}

void LoudnessMatch::reset() noexcept
{
    for (auto& channel : channels)
        channel = {};
    std::fill (laggedInput.begin(), laggedInput.end(), 0.0);
    laggedAt = 0;
    inputPower = previewPower = 0.0;
    gain = 1.0f;
}

float LoudnessMatch::process (const float* inputLeft, const float* inputRight, float inputGain,
                              const float* previewLeft, const float* previewRight, int frames) noexcept
{
    // Squared because it scales power.
    const double heard = (double) inputGain * inputGain;
    const int lag = (int) laggedInput.size();
    for (int i = 0; i < frames; ++i)
    {
        const double l = channels[0].next (inputLeft[i], weighting), r = channels[1].next (inputRight[i], weighting);
        const double pl = channels[2].next (previewLeft[i], weighting),
                     pr = channels[3].next (previewRight[i], weighting);
        // The slot is read before it is overwritten, so it yields the power from a full turn of
        // the ring ago.
        const double input = laggedInput[(size_t) laggedAt];
        laggedInput[(size_t) laggedAt] = heard * (l * l + r * r);
        laggedAt = (laggedAt + 1) % lag;
        inputPower += smoothing * (input - inputPower);
        previewPower += smoothing * (pl * pl + pr * pr - previewPower);
    }

    if (inputPower > kSilentPower && previewPower > 0.0)
    {
        // A power ratio turned into an amplitude gain: four times the power is 6.02 dB, a gain of
        // 2. The upper limit comes to about 3.98.
        const double db = std::clamp (10.0 * std::log10 (inputPower / previewPower), kLowestDb, kHighestDb);
        gain = (float) std::pow (10.0, db / 20.0);
    }
    return gain;
}
} // namespace orvane
