// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/UpmixEngine.h"

#include <gtest/gtest.h>

#include <complex>

using orvane::UpmixEngine;

namespace
{
using Complex = std::complex<double>;

// Checks the engine's crossover both as a frequency response and sample by sample. The response()
// overloads evaluate a filter's coefficients at one point of the unit circle, and magnitudeDb()
// turns that into decibels. designedAt() sets the rate and cutoff before calling
// designCrossover(), which reads them. The remaining tests cover the cutoff limits and what a
// redesign or a reset does to the filter state.
Complex response (const orvane::FirstOrderSection& s, Complex zInv)
{
    return (s.b0 + s.b1 * zInv) / (1.0 + s.a1 * zInv);
}

Complex response (const orvane::Biquad& s, Complex zInv)
{
    return (s.b0 + s.b1 * zInv + s.b2 * zInv * zInv) / (1.0 + s.a1 * zInv + s.a2 * zInv * zInv);
}

Complex response (const orvane::ThirdOrderFilter& f, Complex zInv)
{
    return response (f.first, zInv) * response (f.second, zInv);
}

// The response() overloads must stay above this template: the filter types belong to orvane, so
// argument-dependent lookup would not find overloads declared later in this unnamed namespace.
template <typename Filter>
double magnitudeDb (const Filter& f, double hz, double sampleRate)
{
    const Complex zInv = std::polar (1.0, -2.0 * 3.14159265358979323846 * hz / sampleRate);
    return 20.0 * std::log10 (std::abs (response (f, zInv)));
}

UpmixEngine designedAt (float cutoff, double sampleRate = 48000.0)
{
    UpmixEngine e;
    e.sampleRate = sampleRate;
    e.lfeFreq = cutoff;
    e.designCrossover();
    return e;
}

TEST (Crossover, ThirdOrderSplitAtEightyHertz)
{
    const auto e = designedAt (80.0f);

    EXPECT_NEAR (magnitudeDb (e.lowPassMono, 20.0, 48000.0), -0.001, 0.0005);
    // A third-order Butterworth falls by 10 log10 (1 + (f / fc)^6): 200 / 80 is 2.5, 2.5^6 is
    // about 244, which gives 23.9 dB.
    EXPECT_NEAR (magnitudeDb (e.lowPassMono, 200.0, 48000.0), -23.9, 0.05);
    EXPECT_NEAR (magnitudeDb (e.lowPassMono, 80.0, 48000.0), -3.01, 0.005);
    EXPECT_NEAR (magnitudeDb (e.highPassLeft, 80.0, 48000.0), -3.01, 0.005);

    for (double hz : { 5.0, 80.0, 1000.0, 20000.0 })
        EXPECT_NEAR (magnitudeDb (e.allPassLeft, hz, 48000.0), 0.0, 1e-9) << hz;
}

TEST (Crossover, LowPassPlusHighPassIsTheAllPass)
{
    auto e = designedAt (120.0f, 44100.0);

    for (int i = 0; i < 2000; ++i)
    {
        // A unit impulse is enough: the filters are linear, so equal impulse responses mean equal
        // output for other input too.
        const double x = i == 0 ? 1.0 : 0.0;
        const double sum = e.lowPassMono.process (x) + e.highPassLeft.process (x);
        ASSERT_NEAR (sum, e.allPassLeft.process (x), 1e-12) << "sample " << i;
    }
}

TEST (Crossover, CutoffIsLimitedToTheUsableRange)
{
    EXPECT_EQ (designedAt (4.0f).designedCutoff, 10.0);
    // At a rate of 200 Hz the wanted 140 Hz lies above half the rate; it is held to 90, or 0.45 of
    // the rate.
    EXPECT_EQ (designedAt (140.0f, 200.0).designedCutoff, 90.0);
    EXPECT_EQ (designedAt (80.0f).designedCutoff, 80.0);
}

TEST (Crossover, RedesignKeepsTheFilterState)
{
    auto e = designedAt (80.0f);
    for (int i = 0; i < 10; ++i)
        e.lowPassMono.process (1.0);

    const auto state = e.lowPassMono.second.z1;
    const auto b0 = e.lowPassMono.second.b0;
    e.lfeFreq = 100.0f;
    e.designCrossover();

    EXPECT_EQ (e.lowPassMono.second.z1, state);
    EXPECT_NE (e.lowPassMono.second.b0, b0);

    e.resetFilters();
    EXPECT_EQ (e.lowPassMono.second.z1, 0.0);
    // The lower limit is 10, so -1 cannot be mistaken for a designed cutoff.
    EXPECT_EQ (e.designedCutoff, -1.0);
}
} // namespace
