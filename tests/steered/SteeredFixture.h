// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "steered/SteeredUpmix.h"

#include <cmath>
#include <random>
#include <vector>

/** A stereo test signal and the twelve speaker signals a spectral upmix made of it. */
struct SpectralRun
{
    std::vector<float> left, right;
    std::vector<float> speakers[orvane::kNumSpeakers];
    int latency = 0;

    /** Runs `engine` (prepared) over the whole input in blocks of `blockSize`. */
    void render (orvane::SteeredUpmix& engine, int blockSize)
    {
        latency = engine.latency();
        const size_t n = left.size();
        for (auto& s : speakers)
            s.assign (n, 0.0f);

        for (size_t start = 0; start < n; start += (size_t) blockSize)
        {
            const int count = (int) std::min ((size_t) blockSize, n - start);
            float* out[orvane::kNumSpeakers];
            for (int k = 0; k < orvane::kNumSpeakers; ++k)
                out[k] = speakers[k].data() + start;
            engine.process (left.data() + start, right.data() + start, out, count);
        }
    }

    /** Energy of speaker k from `from` on. */
    double energy (int k, size_t from = 0) const
    {
        double e = 0.0;
        for (size_t i = from; i < speakers[k].size(); ++i)
            e += (double) speakers[k][i] * speakers[k][i];
        return e;
    }

    double energyOf (std::initializer_list<int> ks, size_t from = 0) const
    {
        double e = 0.0;
        for (int k : ks)
            e += energy (k, from);
        return e;
    }
};

inline double decibels (double ratio)
{
    return 10.0 * std::log10 (std::max (ratio, 1.0e-30));
}

/** White noise, the same for a given seed. */
inline std::vector<float> noise (size_t n, unsigned seed, float level = 0.25f)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> gauss (0.0f, level);
    std::vector<float> v (n);
    for (auto& x : v)
        x = gauss (random);
    return v;
}
