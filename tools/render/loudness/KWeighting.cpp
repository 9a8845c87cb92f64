// SPDX-License-Identifier: GPL-3.0-or-later
#include "KWeighting.h"

#include <array>
#include <cmath>
#include <complex>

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

// BS.1770-4's table itself, the definition every rate is held to.
constexpr double kTableShelf[5] = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                    0.73248077421585 };
constexpr double kTableHighPass[5] = { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
constexpr double kTableRate = 48000.0;

// From here up the shelf's prototype holds the 48 kHz response within 0.0003 LU on noise.
constexpr double kPrototypeShelfFrom = 44100.0;

double biquadPower (const double* c, double frequency, double sampleRate)
{
    const auto z = std::polar (1.0, -2.0 * kPi * frequency / sampleRate);
    return std::norm ((c[0] + c[1] * z + c[2] * z * z) / (1.0 + c[3] * z + c[4] * z * z));
}

/** The high-pass's a0 before normalising, for a rate: its pass-band gain is 1 / a0 with a unit numerator. */
double highPassA0 (double sampleRate)
{
    const double k = std::tan (kPi * kHighPassHz / sampleRate);
    return 1.0 + k / kHighPassQ + k * k;
}

/** The shelf's biquad from tan(pi f0 / fs), its high-frequency gain, Q and the band gain's exponent. */
void setShelf (KWeighting& w, double k, double gainDb, double q, double bandExponent)
{
    const double vh = std::pow (10.0, gainDb / 20.0);
    const double vb = std::pow (vh, bandExponent);
    const double a0 = 1.0 + k / q + k * k;
    w.shelfB0 = (vh + vb * k / q + k * k) / a0;
    w.shelfB1 = 2.0 * (k * k - vh) / a0;
    w.shelfB2 = (vh - vb * k / q + k * k) / a0;
    w.shelfA1 = 2.0 * (k * k - 1.0) / a0;
    w.shelfA2 = (1.0 - k / q + k * k) / a0;
}

/** The shelf's parameters: log tan(pi f0 / fs), gain in dB, log Q, band exponent. Any values
    give a stable filter (tan and Q positive), with unit gain at DC. */
using ShelfParameters = std::array<double, 4>;

void setShelf (KWeighting& w, const ShelfParameters& p)
{
    setShelf (w, std::exp (p[0]), p[1], std::exp (p[2]), p[3]);
}

/** The mean squared dB error of the weighting against the 48 kHz response, DC to Nyquist. */
double shelfError (KWeighting w, const ShelfParameters& p, double sampleRate)
{
    constexpr int kPoints = 256;
    setShelf (w, p);
    const double top = std::min (sampleRate / 2.0, kTableRate / 2.0);
    double sum = 0.0;
    for (int i = 0; i < kPoints; ++i)
    {
        const double f = top * (i + 0.5) / kPoints;
        const double db = 10.0 * std::log10 (w.powerGain (f, sampleRate) / KWeighting::referencePowerGain (f));
        sum += db * db;
    }
    return sum / kPoints;
}

/** Nelder and Mead's simplex search from `start`: the error is smooth and has one minimum near
    the prototype, which a few hundred evaluations find to far below 0.001 dB. */
ShelfParameters fitShelf (const KWeighting& w, ShelfParameters start, double sampleRate)
{
    constexpr int n = 4;
    constexpr double kSteps[n] = { 0.1, 0.3, 0.1, 0.05 };
    for (int round = 0; round < 2; ++round) // a fresh simplex once, in case the first collapsed
    {
        std::array<ShelfParameters, n + 1> s;
        std::array<double, n + 1> e;
        for (int i = 0; i <= n; ++i)
        {
            s[(size_t) i] = start;
            if (i > 0)
                s[(size_t) i][(size_t) i - 1] += kSteps[i - 1];
            e[(size_t) i] = shelfError (w, s[(size_t) i], sampleRate);
        }
        for (int iteration = 0; iteration < 1000; ++iteration)
        {
            // Best first, worst last.
            for (size_t i = 1; i <= n; ++i)
                for (size_t j = i; j > 0 && e[j] < e[j - 1]; --j)
                {
                    std::swap (e[j], e[j - 1]);
                    std::swap (s[j], s[j - 1]);
                }
            if (e[n] - e[0] < 1.0e-14)
                break;

            ShelfParameters centre {};
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < n; ++j)
                    centre[j] += s[i][j] / n;
            const auto along = [&] (double t)
            {
                ShelfParameters p;
                for (size_t j = 0; j < n; ++j)
                    p[j] = centre[j] + t * (s[n][j] - centre[j]);
                return p;
            };

            const auto reflected = along (-1.0);
            const double reflectedError = shelfError (w, reflected, sampleRate);
            if (reflectedError < e[0])
            {
                const auto expanded = along (-2.0);
                const double expandedError = shelfError (w, expanded, sampleRate);
                s[n] = expandedError < reflectedError ? expanded : reflected;
                e[n] = std::min (expandedError, reflectedError);
            }
            else if (reflectedError < e[n - 1])
            {
                s[n] = reflected;
                e[n] = reflectedError;
            }
            else
            {
                const auto contracted = along (reflectedError < e[n] ? -0.5 : 0.5);
                const double contractedError = shelfError (w, contracted, sampleRate);
                if (contractedError < std::min (reflectedError, e[n]))
                {
                    s[n] = contracted;
                    e[n] = contractedError;
                }
                else
                    for (size_t i = 1; i <= n; ++i)
                    {
                        for (size_t j = 0; j < n; ++j)
                            s[i][j] = s[0][j] + 0.5 * (s[i][j] - s[0][j]);
                        e[i] = shelfError (w, s[i], sampleRate);
                    }
            }
        }
        start = s[0];
    }
    return start;
}
} // namespace

KWeighting KWeighting::forSampleRate (double sampleRate)
{
    KWeighting k;
    if (!isDefinedAt (sampleRate))
        return k;

    const double highK = std::tan (kPi * kHighPassHz / sampleRate);
    const double highA0 = highPassA0 (sampleRate);
    k.highPassB0 = highPassA0 (kTableRate) / highA0;
    k.highPassA1 = 2.0 * (highK * highK - 1.0) / highA0;
    k.highPassA2 = (1.0 - highK / kHighPassQ + highK * highK) / highA0;
    k.preciseHighPass = sampleRate > kFloatHighPassUpTo;

    const ShelfParameters prototype { std::log (std::tan (kPi * std::min (kShelfHz, 0.4 * sampleRate) / sampleRate)),
                                      kShelfGainDb, std::log (kShelfQ), kShelfBandExponent };
    setShelf (k, sampleRate >= kPrototypeShelfFrom ? prototype : fitShelf (k, prototype, sampleRate));
    return k;
}

double KWeighting::powerGain (double frequency, double sampleRate) const
{
    const double shelf[5] = { shelfB0, shelfB1, shelfB2, shelfA1, shelfA2 };
    const double highPass[5] = { highPassB0, -2.0 * highPassB0, highPassB0, highPassA1, highPassA2 };
    return biquadPower (shelf, frequency, sampleRate) * biquadPower (highPass, frequency, sampleRate);
}

double KWeighting::referencePowerGain (double frequency)
{
    const double f = std::min (frequency, kTableRate / 2.0);
    return biquadPower (kTableShelf, f, kTableRate) * biquadPower (kTableHighPass, f, kTableRate);
}
} // namespace orvane::loudness
