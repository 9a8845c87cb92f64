// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinCrossover.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
void BinCrossover::prepare (int bins, double spacingHz)
{
    gains.assign ((size_t) bins, 0.0);
    gathered.assign ((size_t) bins, {});
    binHz = spacingHz;
    // No real cutoff is negative, so the next design() always fills the cleared table; until then
    // no bin counts as bass.
    designedCutoff = -1.0;
    bassBins = 0;
}

void BinCrossover::design (double cutoffHz) noexcept
{
    if (cutoffHz == designedCutoff)
        return;

    designedCutoff = cutoffHz;
    bassBins = 0;
    for (size_t b = 0; b < gains.size(); ++b)
    {
        const double ratio = (double) b * binHz / cutoffHz;
        // The gain is 0.707 at the cutoff and about 0.124 at twice it. It falls steadily and
        // passes kNeglectedGain near 100 times the cutoff, so the bass bins form one run from bin
        // 0.
        const double gain = 1.0 / std::sqrt (1.0 + ratio * ratio * ratio * ratio * ratio * ratio);
        gains[b] = gain < kNeglectedGain ? 0.0 : gain;
        if (gains[b] > 0.0)
            bassBins = (int) b + 1;
    }
}

void BinCrossover::split (std::complex<float>* spectrum, double reduce, double weight) noexcept
{
    // Gathered before the loop below scales the spectrum in place, or the sum would miss the part
    // taken out. It happens even when nothing is reduced.
    gather (spectrum, weight);
    if (reduce <= 0.0)
        return;

    for (int b = 0; b < bassBins; ++b)
        spectrum[b] *= (float) (1.0 - reduce * gains[(size_t) b]);
}

void BinCrossover::gather (const std::complex<float>* spectrum, double weight) noexcept
{
    if (weight == 0.0)
        return;

    // Summed without the low-pass, which writeLfe() applies once to the total.
    for (int b = 0; b < bassBins; ++b)
        gathered[(size_t) b] += weight * std::complex<double> (spectrum[b]);
}

void BinCrossover::lowPass (const std::complex<float>* spectrum, std::complex<float>* out, int bins) const noexcept
{
    const int n = std::min (bins, bassBins);
    for (int b = 0; b < n; ++b)
        out[b] = spectrum[b] * (float) gains[(size_t) b];
    // The bins above the bass are cleared, so nothing from an earlier frame stays in the output.
    std::fill (out + n, out + bins, std::complex<float> {});
}

void BinCrossover::writeLfe (std::complex<float>* spectrum, int bins, const double* leftRe, const double* leftIm,
                             const double* rightRe, const double* rightIm, double managed, double gain) const noexcept
{
    constexpr double halfRoot = 0.70710678118654752;
    const int n = std::min (bins, bassBins);
    // With managed at 0 the LFE carries the mid alone, at 1 the gathered bass alone. Equal inputs
    // of 1 make a mid of 1.414.
    for (int b = 0; b < n; ++b)
    {
        const size_t i = (size_t) b;
        const std::complex<double> mid ((leftRe[i] + rightRe[i]) * halfRoot, (leftIm[i] + rightIm[i]) * halfRoot);
        spectrum[b] = std::complex<float> (gain * gains[i] * ((1.0 - managed) * mid + managed * gathered[i]));
    }
    std::fill (spectrum + n, spectrum + bins, std::complex<float> {});
}
} // namespace orvane
