// SPDX-License-Identifier: GPL-3.0-or-later
// The meter at the edges of its input: every sample rate held to BS.1770's 48 kHz response (which
// libebur128 and ffmpeg do not hold, so they cannot be the reference), and the values a file can
// hold that no programme does.
#include "MeterRig.h"

#include "loudness/FilterBank.h"
#include "loudness/KWeighting.h"

#include <gtest/gtest.h>

#include <complex>
#include <numeric>
#include <limits>
#include <random>
#include <string>

using namespace meterrig;
using orvane::loudness::KWeighting;

namespace
{
/** BS.1770-4's 48 kHz table: the response every rate is held to, flat above 24 kHz as both stages are. */
double tablePowerGain (double frequency)
{
    const double shelf[] = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    const double highPass[] = { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    const auto z = std::polar (1.0, -2.0 * kPi * std::min (frequency, 24000.0) / 48000.0);
    double gain = 1.0;
    for (const double* c : { shelf, highPass })
        gain *= std::norm ((c[0] + c[1] * z + c[2] * z * z) / (1.0 + c[3] * z + c[4] * z * z));
    return gain;
}

struct Tones
{
    std::vector<float> samples;
    double expectedLufs; // through the 48 kHz response
};

/** Sines at the given frequencies (random phases), each of peak `amplitude`, and the loudness the
    48 kHz response gives them. */
Tones tones (double rate, double seconds, const std::vector<double>& frequencies, double amplitude, unsigned seed = 3)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> phase (0.0, 2.0 * kPi);
    Tones t { std::vector<float> ((size_t) std::lround (seconds * rate), 0.0f), 0.0 };
    std::vector<double> sums (t.samples.size(), 0.0);
    double power = 0.0;
    for (const double f : frequencies)
    {
        const double p = phase (random);
        for (size_t i = 0; i < sums.size(); ++i)
            sums[i] += amplitude * std::sin (2.0 * kPi * f * (double) i / rate + p);
        power += amplitude * amplitude / 2.0 * tablePowerGain (f);
    }
    std::copy (sums.begin(), sums.end(), t.samples.begin());
    t.expectedLufs = 10.0 * std::log10 (power) - 0.691;
    return t;
}

/** Noise band-limited below 0.45 of the rate: 60 sines at random frequencies from 20 Hz up. */
Tones bandLimitedNoise (double rate, double seconds)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> frequency (20.0, 0.45 * rate);
    std::vector<double> frequencies;
    for (int k = 0; k < 60; ++k)
        frequencies.push_back (frequency (random));
    return tones (rate, seconds, frequencies, 0.02);
}

/** The integrated loudness of one steady channel with the meter's own coefficients, in double
    precision sample by sample: every 400 ms block every 100 ms passes both gates. */
double doubleReferenceLufs (const std::vector<float>& x, double rate)
{
    const auto k = KWeighting::forSampleRate (rate);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    std::vector<double> squares;
    for (const float sample : x)
    {
        const double y = k.shelfB0 * sample + k.shelfB1 * x1 + k.shelfB2 * x2 - k.shelfA1 * y1 - k.shelfA2 * y2;
        const double z = k.highPassB0 * (y - 2.0 * y1 + y2) - k.highPassA1 * z1 - k.highPassA2 * z2;
        x2 = x1, x1 = sample, y2 = y1, y1 = y, z2 = z1, z1 = z;
        squares.push_back (z * z);
    }
    const auto step = (size_t) ((std::lround (rate) + 5) / 10);
    double sum = 0.0;
    int blocks = 0;
    for (size_t end = 4 * step; end <= squares.size(); end += step, ++blocks)
        sum += std::accumulate (squares.begin() + (long) (end - 4 * step), squares.begin() + (long) end, 0.0) /
               (double) (4 * step);
    return 10.0 * std::log10 (sum / blocks) - 0.691;
}
} // namespace

// Noise band-limited below each rate's Nyquist frequency reads what the 48 kHz response gives it
// within 0.05 LU, as do 1 and 3 kHz tones; 20 to 100 Hz tones read within 0.02 LU of the same
// weighting in double precision, and every kernel set within 0.005 LU of the others.
TEST (MeterEdges, OneResponseAtEveryRate)
{
    for (const double rate : { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        const auto noise = bandLimitedNoise (rate, 2.0);
        std::vector<Tones> highTones;
        for (const double f : { 1000.0, 3000.0 })
            if (f < 0.45 * rate)
                highTones.push_back (tones (rate, 2.0, { f }, 0.1));
        std::vector<std::pair<double, Tones>> lowTones;
        for (const double f : { 20.0, 50.0, 100.0 })
            lowTones.push_back ({ f, tones (rate, 2.0, { f }, 0.3) });

        std::vector<double> firstSet;
        for (const auto* kernels : kernelSets())
        {
            SCOPED_TRACE (std::to_string ((int) rate) + " Hz, " + kernels->name);
            const auto lufs = [&] (const std::vector<float>& x) { return *measure ({ x }, rate, { 1.0 }, *kernels).integratedLufs; };

            EXPECT_NEAR (lufs (noise.samples), noise.expectedLufs, 0.05) << "band-limited noise";
            for (const auto& tone : highTones)
                EXPECT_NEAR (lufs (tone.samples), tone.expectedLufs, 0.05) << "a tone";

            std::vector<double> readings;
            for (const auto& [frequency, tone] : lowTones)
            {
                readings.push_back (lufs (tone.samples));
                EXPECT_NEAR (readings.back(), doubleReferenceLufs (tone.samples, rate), 0.02) << frequency << " Hz";
            }
            if (firstSet.empty())
                firstSet = readings;
            for (size_t i = 0; i < readings.size(); ++i)
                EXPECT_NEAR (readings[i], firstSet[i], 0.005) << lowTones[i].first << " Hz, against the first set";
        }
    }
}

// Samples that no programme holds, and the ends of the rates and of the file.
TEST (MeterEdges, EdgeValues)
{
    constexpr double rate = 48000.0;
    const auto quietThenLoud = [] { return toneSteps (rate, { { 3, -30 }, { 3, -20 } }); };
    const auto clean = measure ({ quietThenLoud() }, rate, { 1.0 });

    // Huge finite samples and a NaN mid-programme are measured as 0 and counted; the rest of the
    // programme is measured as it would be without them, and no figure is infinite or NaN.
    for (const float bad : { 3.0e19f, -3.0e19f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity() })
        for (const auto* kernels : kernelSets())
        {
            SCOPED_TRACE (std::to_string (bad) + ", " + kernels->name);
            auto x = quietThenLoud();
            for (const size_t at : { (size_t) (3.001 * rate), (size_t) (3.5 * rate) })
                x[at] = bad;
            const auto f = measure ({ x }, rate, { 1.0 }, *kernels);
            EXPECT_EQ (f.outOfRangeSamples, 2);
            for (const auto& [figure, expected] :
                 { std::pair (f.integratedLufs, clean.integratedLufs), std::pair (f.maxMomentaryLufs, clean.maxMomentaryLufs),
                   std::pair (f.maxShortTermLufs, clean.maxShortTermLufs), std::pair (f.rangeLu, clean.rangeLu),
                   std::pair (f.truePeakDbtp, clean.truePeakDbtp) })
            {
                ASSERT_TRUE (figure.has_value() && std::isfinite (*figure));
                EXPECT_NEAR (*figure, *expected, 0.01);
            }
        }
    EXPECT_EQ (clean.outOfRangeSamples, 0);

    // A filter whose memory a non-finite value reached is cleared, as the plug-in's engine clears
    // its own, and the next block measures as it would from silence.
    {
        orvane::loudness::FilterBank bank (KWeighting::forSampleRate (rate), 2, 512, Kernels::best());
        std::vector<float> nan (512, std::numeric_limits<float>::quiet_NaN()), tone;
        appendSine (tone, rate, 512 / rate, 1000.0, 0.5);
        const float* bad[] = { nan.data(), tone.data() };
        double energy[2] = {};
        bank.add (bad, 512, energy);
        EXPECT_EQ (bank.resetNonFinite (energy), 1);
        EXPECT_EQ (energy[0], 0.0);
        double after[2] = {};
        const float* good[] = { tone.data(), tone.data() };
        orvane::loudness::FilterBank fresh (KWeighting::forSampleRate (rate), 1, 512, Kernels::best());
        double expected[1] = {};
        fresh.add (good, 512, expected);
        bank.add (good, 512, after);
        EXPECT_DOUBLE_EQ (after[0], expected[0]);
    }

    // The last samples' inter-sample peaks count: a burst that ends the file reads as it does
    // with silence after it.
    for (const double burstRate : { 48000.0, 96000.0 })
    {
        std::vector<float> burst;
        appendSilence (burst, burstRate, 1.0);
        for (const float s : { 0.5f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f })
            burst.push_back (s);
        auto padded = burst;
        padded.insert (padded.end(), 40, 0.0f);
        for (const auto* kernels : kernelSets())
        {
            SCOPED_TRACE (std::string ("final burst, ") + kernels->name);
            const auto atEnd = measure ({ burst }, burstRate, { 1.0 }, *kernels), followed = measure ({ padded }, burstRate, { 1.0 }, *kernels);
            EXPECT_GT (*followed.truePeakDbtp, 0.5);
            EXPECT_NEAR (*atEnd.truePeakDbtp, *followed.truePeakDbtp, 1.0e-4);
        }
    }

    // Low rates: down to 2 kHz a tone reads what the 48 kHz response gives it; below, where
    // BS.1770's shelf is not defined, loudness is not measured, says why, and the true peak still is.
    for (const auto& [lowRate, frequency] : { std::pair (3000.0, 1000.0), std::pair (2000.0, 700.0), std::pair (3363.0, 1500.0) })
    {
        SCOPED_TRACE (std::to_string ((int) lowRate) + " Hz");
        const auto tone = tones (lowRate, 3.0, { frequency }, 0.1);
        const auto f = measure ({ tone.samples }, lowRate, { 1.0 });
        EXPECT_EQ (f.notMeasurableReason, nullptr);
        ASSERT_TRUE (f.integratedLufs && f.maxMomentaryLufs);
        EXPECT_NEAR (*f.integratedLufs, tone.expectedLufs, 0.05);
    }
    {
        const auto tone = tones (1000.0, 3.0, { 200.0 }, 0.5);
        const auto f = measure ({ tone.samples }, 1000.0, { 1.0 });
        EXPECT_NE (f.notMeasurableReason, nullptr);
        EXPECT_FALSE (f.integratedLufs || f.maxMomentaryLufs || f.maxShortTermLufs || f.rangeLu);
        ASSERT_TRUE (f.truePeakDbtp);
        EXPECT_NEAR (*f.truePeakDbtp, 20.0 * std::log10 (0.5), 0.5);
    }
}
