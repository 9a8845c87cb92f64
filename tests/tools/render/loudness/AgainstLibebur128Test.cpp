// SPDX-License-Identifier: GPL-3.0-or-later
// The meter against libebur128, the reference it replaced: the same K-weighting, gating and
// interpolator, in double precision and sample by sample.
#include "MeterRig.h"

#include <gtest/gtest.h>

#include <ebur128.h>

#include <numeric>
#include <random>
#include <string>

using namespace meterrig;

namespace
{
/** libebur128's channel type for one of our weights. */
int channelType (double weight)
{
    return weight == 0.0 ? EBUR128_UNUSED : weight == 2.0 ? EBUR128_DUAL_MONO : weight == 1.41 ? EBUR128_Mp110 : EBUR128_Mp030;
}

/** The loudness range of Tech 3342 from 10 ms hop energies: the short-term loudness every 100 ms,
    gated at -70 LUFS and 20 LU below the mean, from the 10th to the 95th percentile. */
std::optional<double> rangeOf (const std::vector<double>& hopEnergies)
{
    const double absoluteGate = std::pow (10.0, (-70.0 + 0.691) / 10.0);
    std::vector<double> shortTerms;
    for (size_t end = 300; end <= hopEnergies.size(); end += 10)
    {
        const double energy = std::accumulate (hopEnergies.begin() + (long) (end - 300), hopEnergies.begin() + (long) end, 0.0) / 300.0;
        if (energy >= absoluteGate)
            shortTerms.push_back (energy);
    }
    if (shortTerms.empty())
        return std::nullopt;
    const double relativeGate = 0.01 * std::accumulate (shortTerms.begin(), shortTerms.end(), 0.0) / (double) shortTerms.size();
    std::vector<double> gated;
    std::copy_if (shortTerms.begin(), shortTerms.end(), std::back_inserter (gated), [=] (double e) { return e >= relativeGate; });
    std::sort (gated.begin(), gated.end());
    const auto at = [&gated] (double p) { return gated[(size_t) ((double) (gated.size() - 1) * p + 0.5)]; };
    return 10.0 * std::log10 (at (0.95) / at (0.10));
}

/** libebur128's figures, with the momentary and short-term maxima taken every 10 ms, and the
    range every 100 ms, from its own energies of each 10 ms hop: libebur128's own range takes the
    short-term loudness once a second. */
MeterBank::Figures reference (const Channels& channels, double rate, const std::vector<double>& weights)
{
    const auto numChannels = (unsigned) channels.size();
    auto* state = ebur128_init (numChannels, (unsigned long) rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    for (unsigned c = 0; c < numChannels; ++c)
        ebur128_set_channel (state, c, channelType (weights[c]));

    const size_t hop = (size_t) rate / 100, length = channels[0].size();
    std::vector<double> hopEnergies;
    std::vector<float> interleaved;
    for (size_t start = 0; start + hop <= length; start += hop)
    {
        interleaved.clear();
        for (size_t i = start; i < start + hop; ++i)
            for (const auto& channel : channels)
                interleaved.push_back (channel[i]);
        ebur128_add_frames_float (state, interleaved.data(), hop);
        double lufs = 0.0;
        ebur128_loudness_window (state, 10, &lufs);
        hopEnergies.push_back (std::isfinite (lufs) ? std::pow (10.0, (lufs + 0.691) / 10.0) : 0.0);
    }

    const auto maxOver = [&hopEnergies] (size_t window) -> std::optional<double>
    {
        double best = 0.0;
        for (size_t end = window; end <= hopEnergies.size(); ++end)
        {
            double sum = 0.0;
            for (size_t h = end - window; h < end; ++h)
                sum += hopEnergies[h];
            best = std::max (best, sum / (double) window);
        }
        return best > 0.0 ? std::optional<double> (10.0 * std::log10 (best) - 0.691) : std::nullopt;
    };

    MeterBank::Figures figures;
    figures.maxMomentaryLufs = maxOver (40);
    figures.maxShortTermLufs = maxOver (300);
    figures.rangeLu = rangeOf (hopEnergies);
    double value = 0.0;
    ebur128_loudness_global (state, &value);
    if (std::isfinite (value))
        figures.integratedLufs = value;
    double peak = 0.0;
    for (unsigned c = 0; c < numChannels; ++c)
    {
        ebur128_true_peak (state, c, &value);
        peak = std::max (peak, value);
    }
    if (peak > 0.0)
        figures.truePeakDbtp = 20.0 * std::log10 (peak);
    ebur128_destroy (&state);
    return figures;
}

/** Decorrelated noise per channel whose level steps every 1.5 s through loud, quiet, below the
    absolute gate, and back; each channel starts further along the steps. */
Channels steppedNoise (double rate, int numChannels, double seconds)
{
    const double levels[] = { -20.0, -45.0, -8.0, -80.0, -30.0, -14.0 };
    std::mt19937 random (11);
    std::normal_distribution<float> gauss (0.0f, 0.25f);
    Channels channels ((size_t) numChannels);
    const auto n = (size_t) (seconds * rate);
    for (int c = 0; c < numChannels; ++c)
        for (size_t i = 0; i < n; ++i)
        {
            const auto step = (size_t) c + (size_t) ((double) i / rate / 1.5);
            channels[(size_t) c].push_back (gauss (random) * (float) amplitudeOf (levels[step % 6] + 6.0));
        }
    return channels;
}

/** Stepped noise with exact silence at the start, in the middle and at the end. */
Channels withSilences (double rate, int numChannels, double seconds)
{
    auto channels = steppedNoise (rate, numChannels, seconds);
    for (auto& channel : channels)
        for (const auto& [from, to] : { std::pair (0.0, 0.1), std::pair (0.4, 0.55), std::pair (0.9, 1.0) })
            std::fill (channel.begin() + (long) (from * (double) channel.size()),
                       channel.begin() + (long) (to * (double) channel.size()), 0.0f);
    return channels;
}

/** Full scale between the samples: a quarter-rate sine at 45 degrees, whose samples sit 3 dB under
    its crests, and noise clipped hard at full scale. */
Channels interSamplePeaks (double rate, int numChannels, double seconds)
{
    auto channels = steppedNoise (rate, numChannels, seconds);
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& channel = channels[c];
        if (c % 2 == 0)
        {
            channel.clear();
            appendSine (channel, rate, seconds, rate / 4.0, 1.0, 45.0);
        }
        else
        {
            for (auto& x : channel)
                x = std::clamp (x * 40.0f, -1.0f, 1.0f);
        }
    }
    return channels;
}

struct Case
{
    const char* signal;
    Channels (*make) (double rate, int numChannels, double seconds);
    double rate;
    int numChannels, blockSize;
    double seconds;
};

std::vector<double> weightsFor (int numChannels)
{
    if (numChannels == 1)
        return { 2.0 };
    const double cycle[] = { 1.0, 1.0, 1.0, 0.0, 1.41, 1.41 };
    std::vector<double> weights;
    for (int c = 0; c < numChannels; ++c)
        weights.push_back (cycle[c % 6]);
    return weights;
}
} // namespace

TEST (AgainstLibebur128, SameFiguresOnATableOfSignals)
{
    const Case cases[] = {
        { "stepped noise", steppedNoise, 48000.0, 2, 512, 20.0 },
        { "stepped noise", steppedNoise, 44100.0, 6, 4096, 20.0 },
        { "stepped noise", steppedNoise, 96000.0, 3, 1000, 12.0 },
        { "silences", withSilences, 48000.0, 1, 1, 8.0 },
        { "silences", withSilences, 44100.0, 16, 7, 8.0 },
        { "inter-sample peaks", interSamplePeaks, 48000.0, 8, 333, 6.0 },
        { "inter-sample peaks", interSamplePeaks, 96000.0, 2, 4096, 6.0 },
        { "inter-sample peaks", interSamplePeaks, 44100.0, 12, 1, 4.0 },
    };

    for (const auto& c : cases)
    {
        const auto channels = c.make (c.rate, c.numChannels, c.seconds);
        const auto weights = weightsFor (c.numChannels);
        auto expected = reference (channels, c.rate, weights);
        ASSERT_TRUE (expected.integratedLufs && expected.maxMomentaryLufs && expected.truePeakDbtp);

        // libebur128 keeps the high-pass's numerator at 1, -2, 1 at every rate; the meter keeps the
        // 48 kHz response, whose numerator is that times 1.005 at 48 kHz and 1.005 / 1.0054 of it at
        // 44.1 kHz: it reads 0.0038 LU lower there and 0.0217 LU higher at 96 kHz.
        const double offset = 20.0 * std::log10 (orvane::loudness::KWeighting::forSampleRate (c.rate).highPassB0);
        for (auto* figure : { &expected.integratedLufs, &expected.maxMomentaryLufs, &expected.maxShortTermLufs })
            if (*figure)
                **figure += offset;

        for (const auto* kernels : kernelSets())
        {
            SCOPED_TRACE (std::string (c.signal) + ", " + std::to_string ((int) c.rate) + " Hz, " +
                          std::to_string (c.numChannels) + " channels, blocks of " + std::to_string (c.blockSize) +
                          ", " + kernels->name);
            const auto measured = measure (channels, c.rate, weights, *kernels, c.blockSize);
            EXPECT_NEAR (*measured.integratedLufs, *expected.integratedLufs, 0.001);
            EXPECT_NEAR (*measured.maxMomentaryLufs, *expected.maxMomentaryLufs, 0.001);
            ASSERT_EQ (measured.maxShortTermLufs.has_value(), expected.maxShortTermLufs.has_value());
            ASSERT_EQ (measured.rangeLu.has_value(), expected.rangeLu.has_value());
            if (expected.maxShortTermLufs)
            {
                EXPECT_NEAR (*measured.maxShortTermLufs, *expected.maxShortTermLufs, 0.001);
                EXPECT_NEAR (*measured.rangeLu, *expected.rangeLu, 0.001);
            }
            EXPECT_NEAR (*measured.truePeakDbtp, *expected.truePeakDbtp, 0.01);
        }
    }
}
