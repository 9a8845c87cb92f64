// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loudness/MeterBank.h"

#include <algorithm>
#include <cmath>
#include <vector>

/** Signals as the loudness tests describe them, and a meter bank fed with them block by block. */
namespace meterrig
{
using Channels = std::vector<std::vector<float>>;
using orvane::loudness::Kernels;
using orvane::loudness::MeterBank;

constexpr double kPi = 3.14159265358979323846;

inline double amplitudeOf (double dbfs)
{
    return std::pow (10.0, dbfs / 20.0);
}

/** Appends `seconds` of a sine (peak `amplitude`, phase in degrees at its first sample) to `x`. */
inline void appendSine (std::vector<float>& x, double rate, double seconds, double frequency, double amplitude,
                        double phaseDegrees = 0.0)
{
    const auto n = (size_t) std::lround (seconds * rate);
    for (size_t i = 0; i < n; ++i)
        x.push_back ((float) (amplitude * std::sin (2.0 * kPi * frequency * (double) i / rate + phaseDegrees * kPi / 180.0)));
}

inline void appendSilence (std::vector<float>& x, double rate, double seconds)
{
    x.insert (x.end(), (size_t) std::lround (seconds * rate), 0.0f);
}

/** A 1 kHz tone through a list of (seconds, dBFS) stretches; below -200 dBFS is silence. */
inline std::vector<float> toneSteps (double rate, const std::vector<std::pair<double, double>>& steps)
{
    std::vector<float> x;
    for (const auto& [seconds, level] : steps)
        if (level < -200.0)
            appendSilence (x, rate, seconds);
        else
            appendSine (x, rate, seconds, 1000.0, amplitudeOf (level));
    return x;
}

/** The kernel sets this processor runs: the baseline, and AVX2 where present. */
inline std::vector<const Kernels*> kernelSets()
{
    std::vector<const Kernels*> sets { &Kernels::baseline() };
    if (Kernels::avx2() != nullptr)
        sets.push_back (Kernels::avx2());
    return sets;
}

/** Feeds every meter's channels (meter after meter) in blocks of `blockSize`. */
inline void feed (MeterBank& bank, const Channels& channels, int blockSize)
{
    size_t length = 0;
    for (const auto& channel : channels)
        length = std::max (length, channel.size());
    std::vector<const float*> pointers (channels.size());
    for (size_t start = 0; start < length; start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, length - start);
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + start;
        bank.add (pointers.data(), n);
    }
}

/** The figures of one meter over `channels`, all of one length. */
inline MeterBank::Figures measure (const Channels& channels, double rate, const std::vector<double>& weights,
                                   const Kernels& kernels = Kernels::best(), int blockSize = 512)
{
    MeterBank bank (rate, { weights }, MeterBank::Scope::full, kernels);
    feed (bank, channels, blockSize);
    return bank.figures (0);
}
} // namespace meterrig
