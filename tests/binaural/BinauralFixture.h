// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binaural/BinauralRenderer.h"
#include "processor/SpeakerPositions.h"
#include "steered/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <tuple>
#include <vector>

namespace binauraltest
{
using Signal = std::vector<float>;

inline bool haveDefaultSet()
{
    return std::filesystem::exists (orvane::HrirSet::kDefaultPath);
}

#define SKIP_WITHOUT_DEFAULT_SET()                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!binauraltest::haveDefaultSet())                                                                           \
        {                                                                                                              \
            GTEST_SKIP() << orvane::HrirSet::kDefaultPath << " is missing (Debian ships it in libmysofa1)";            \
        }                                                                                                              \
    } while (false)

/** The default set, loaded once per rate and equalisation. */
inline const orvane::HrirSet& defaultSet (double rate, bool eq)
{
    static std::map<std::pair<double, bool>, orvane::HrirSet> sets;
    auto& set = sets[{ rate, eq }];
    if (set.directions() == 0)
    {
        EXPECT_TRUE (set.load (orvane::HrirSet::kDefaultPath, rate, eq)) << set.error();
    }
    return set;
}

/** A layout's channels in the processor's speaker order, named for errors. */
inline std::vector<orvane::BinauralChannel> layoutChannels (int layoutKind)
{
    std::vector<orvane::BinauralChannel> channels;
    for (int k = 0; k < orvane::kLayoutChannels[layoutKind]; ++k)
        channels.push_back ({ orvane::kSpeakerNames[k], orvane::SpeakerPosition::of (layoutKind, k) });
    return channels;
}

inline Signal noise (size_t n, unsigned seed, float level = 0.1f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-level, level);
    Signal s (n);
    for (auto& x : s)
        x = uniform (random);
    return s;
}

inline int powerOfTwoAtLeast (size_t n)
{
    int p = 16;
    while ((size_t) p < n)
        p *= 2;
    return p;
}

/** Pink noise from 20 Hz to 20 kHz, shaped in one transform: equal power per octave. */
inline Signal pinkNoise (size_t n, double rate, unsigned seed)
{
    orvane::RealFft fft;
    fft.prepare (powerOfTwoAtLeast (n));
    std::mt19937 random (seed);
    std::normal_distribution<float> normal;
    for (int k = 0; k < fft.bins(); ++k)
    {
        const double hz = k * rate / fft.size();
        const float amplitude = hz >= 20.0 && hz <= 20000.0 ? (float) (1.0 / std::sqrt (hz)) : 0.0f;
        fft.spectrum()[k] = { normal (random) * amplitude, normal (random) * amplitude };
    }
    fft.inverse();
    return Signal (fft.time(), fft.time() + n);
}

inline double rms (const Signal& s, size_t from = 0, size_t to = 0)
{
    to = to == 0 ? s.size() : to;
    double e = 0.0;
    for (size_t i = from; i < to; ++i)
        e += (double) s[i] * s[i];
    return std::sqrt (e / (double) (to - from));
}

inline double db (double ratio)
{
    return 20.0 * std::log10 (std::max (ratio, 1.0e-30));
}

/** Both ears of a preview. */
struct Ears
{
    Signal left, right;
};

/** The preview of a bed, lined up with it: the renderer's latency taken out. */
inline Ears preview (const orvane::HrirSet& set, const std::vector<orvane::BinauralChannel>& layout,
                     const std::vector<Signal>& bed, double lfeGainDb = 0.0, int partition = 512)
{
    auto filters = std::make_unique<orvane::BinauralFilters>();
    EXPECT_TRUE (filters->build (set, layout, partition, lfeGainDb)) << filters->error();
    orvane::BinauralRenderer renderer;
    renderer.prepare ((int) layout.size(), partition, filters->partitions());
    EXPECT_TRUE (renderer.publish (std::move (filters)));

    const size_t n = bed[0].size(), total = n + (size_t) renderer.latency();
    Ears ears { Signal (total), Signal (total) };
    std::vector<Signal> padded (bed);
    for (auto& channel : padded)
        channel.resize (total, 0.0f);
    constexpr size_t kBlock = 441; // no multiple of the partition, so blocks straddle them
    for (size_t start = 0; start < total; start += kBlock)
    {
        const int count = (int) std::min (kBlock, total - start);
        std::vector<const float*> in;
        for (auto& channel : padded)
            in.push_back (channel.data() + start);
        EXPECT_TRUE (renderer.process (in.data(), count, ears.left.data() + start, ears.right.data() + start));
    }
    for (auto* ear : { &ears.left, &ears.right })
        ear->erase (ear->begin(), ear->begin() + renderer.latency());
    return ears;
}

/** One channel of the bed carries `signal`, the rest are silent. */
inline std::vector<Signal> alone (size_t channels, size_t channel, const Signal& signal)
{
    std::vector<Signal> bed (channels, Signal (signal.size(), 0.0f));
    bed[channel] = signal;
    return bed;
}

/** The mean power per bin in the third-octave bands centred from `lowHz` to `highHz` (the base-2
    series about 1 kHz), in dB: a flat response gives equal levels. */
inline std::vector<double> thirdOctaveLevels (const std::vector<double>& power, double binHz, double lowHz,
                                              double highHz)
{
    std::vector<double> levels;
    for (int band = -30; band <= 14; ++band)
    {
        const double centre = 1000.0 * std::pow (2.0, band / 3.0);
        if (centre < lowHz * 0.99 || centre > highHz * 1.01)
            continue;
        double sum = 0.0;
        int bins = 0;
        for (size_t k = 1; k < power.size(); ++k)
            if (const double hz = (double) k * binHz;
                hz >= centre * std::pow (2.0, -1.0 / 6.0) && hz < centre * std::pow (2.0, 1.0 / 6.0))
            {
                sum += power[k];
                ++bins;
            }
        levels.push_back (10.0 * std::log10 (std::max (sum / std::max (bins, 1), 1.0e-30)));
    }
    return levels;
}

/** The power spectrum of a signal, on a transform of the power of two at or above its length. */
inline std::vector<double> powerSpectrum (const float* s, size_t n, int points = 0)
{
    orvane::RealFft fft;
    fft.prepare (points > 0 ? points : powerOfTwoAtLeast (n));
    std::fill (fft.time(), fft.time() + fft.size(), 0.0f);
    std::copy (s, s + std::min (n, (size_t) fft.size()), fft.time());
    fft.forward();
    std::vector<double> power ((size_t) fft.bins());
    for (int k = 0; k < fft.bins(); ++k)
        power[(size_t) k] = std::norm (fft.spectrum()[k]);
    return power;
}

/** How far the right ear lags the left, in seconds, by cross-correlation below `cutoffHz`,
    with the peak interpolated between samples. */
inline double interauralDelay (const float* left, const float* right, size_t n, double rate, double cutoffHz = 1500.0)
{
    orvane::RealFft a, b;
    const int points = powerOfTwoAtLeast (2 * n);
    a.prepare (points);
    b.prepare (points);
    std::fill (a.time(), a.time() + points, 0.0f);
    std::fill (b.time(), b.time() + points, 0.0f);
    std::copy (left, left + n, a.time());
    std::copy (right, right + n, b.time());
    a.forward();
    b.forward();
    for (int k = 0; k < a.bins(); ++k)
        a.spectrum()[k] = k * rate / points <= cutoffHz ? b.spectrum()[k] * std::conj (a.spectrum()[k]) : 0.0f;
    a.inverse();
    const int reach = (int) (0.001 * rate); // a head is well under a millisecond wide
    const auto at = [&] (int lag)
    {
        return (double) a.time()[(lag + points) % points];
    };
    int best = 0;
    for (int lag = -reach; lag <= reach; ++lag)
        if (at (lag) > at (best))
            best = lag;
    const double y0 = at (best - 1), y1 = at (best), y2 = at (best + 1);
    const double denominator = y0 - 2.0 * y1 + y2;
    const double offset = denominator != 0.0 ? 0.5 * (y0 - y2) / denominator : 0.0;
    return (best + offset) / rate;
}
} // namespace binauraltest
