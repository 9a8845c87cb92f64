// SPDX-License-Identifier: GPL-3.0-or-later
#include "KWeighting.h"

#include <cmath>

namespace orvane::loudness
{
namespace
{
// Computes the two K-weighting biquads for a given sample rate from fixed analogue prototypes,
// dividing each section's coefficients by its a0 so that the filter loop needs no division.
constexpr double kPi = 3.14159265358979323846;

// The prototypes that reproduce BS.1770-4's 48 kHz coefficients through the bilinear transform.
constexpr double kShelfHz = 1681.974450955533, kShelfGainDb = 3.999843853973347, kShelfQ = 0.7071752369554196;
constexpr double kShelfBandExponent = 0.4996667741545416;
constexpr double kHighPassHz = 38.13547087602444, kHighPassQ = 0.5003270373238773;
} // namespace

KWeighting KWeighting::forSampleRate (double sampleRate)
{
    KWeighting k;

    // The tangent pre-warps the corner frequency, so the bilinear transform puts it at the same
    // place at every rate.
    const double shelfK = std::tan (kPi * kShelfHz / sampleRate);
    const double vh = std::pow (10.0, kShelfGainDb / 20.0);
    const double vb = std::pow (vh, kShelfBandExponent);
    const double shelfA0 = 1.0 + shelfK / kShelfQ + shelfK * shelfK;
    // These numerators leave the lowest frequencies at a gain of 1 and bring the gain at half the
    // sample rate to vh, about 1.58.
    k.shelfB0 = (vh + vb * shelfK / kShelfQ + shelfK * shelfK) / shelfA0;
    k.shelfB1 = 2.0 * (shelfK * shelfK - vh) / shelfA0;
    k.shelfB2 = (vh - vb * shelfK / kShelfQ + shelfK * shelfK) / shelfA0;
    k.shelfA1 = 2.0 * (shelfK * shelfK - 1.0) / shelfA0;
    k.shelfA2 = (1.0 - shelfK / kShelfQ + shelfK * shelfK) / shelfA0;

    const double highK = std::tan (kPi * kHighPassHz / sampleRate);
    const double highA0 = 1.0 + highK / kHighPassQ + highK * highK;
    k.highPassA1 = 2.0 * (highK * highK - 1.0) / highA0;
    k.highPassA2 = (1.0 - highK / kHighPassQ + highK * highK) / highA0;
    return k;
}
} // namespace orvane::loudness
