// SPDX-License-Identifier: GPL-3.0-or-later
#include "loudness/MeterBank.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
using orvane::loudness::Kernels;
using orvane::loudness::MeterBank;

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512, kSignalFrames = 1 << 16;

/** The meters of a summary of a 7.1 render: the stereo input, the eight output channels (LFE left
    out of the loudness) and the stereo fold-down, twelve channels in all. */
const std::vector<std::vector<double>> kSummaryMeters { { 1.0, 1.0 },
                                                        { 1.0, 1.0, 1.0, 0.0, 1.0, 1.0, 1.41, 1.41 },
                                                        { 1.0, 1.0 } };

/** Pink-ish noise (a one-pole low-pass of white noise, as loud as programme peaks), or the same
    driven into hard clipping so that every stretch reaches full scale. */
std::vector<std::vector<float>> signal (int numChannels, bool clipped)
{
    std::mt19937 random (5);
    std::normal_distribution<float> gauss (0.0f, 0.1f);
    std::vector<std::vector<float>> channels ((size_t) numChannels);
    for (auto& channel : channels)
    {
        float lowPassed = 0.0f;
        for (int i = 0; i < kSignalFrames; ++i)
        {
            lowPassed += 0.3f * (gauss (random) - lowPassed);
            channel.push_back (clipped ? std::clamp (lowPassed * 30.0f, -1.0f, 1.0f) : lowPassed);
        }
    }
    return channels;
}

/** The counter `us_per_channel_second` is CPU microseconds per second of one channel. */
void meterBank (benchmark::State& state, const Kernels* kernels, MeterBank::Scope scope, bool clipped)
{
    if (kernels == nullptr)
    {
        state.SkipWithError ("this processor has no AVX2 with FMA");
        return;
    }

    const auto channels = signal (12, clipped);
    MeterBank bank (kSampleRate, kSummaryMeters, scope, *kernels);
    std::vector<const float*> pointers (channels.size());
    int position = 0;
    for (auto _ : state)
    {
        for (size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + position;
        bank.add (pointers.data(), kBlockSize);
        position = (position + kBlockSize) % kSignalFrames;
    }

    const double channelSeconds = (double) state.iterations() * kBlockSize * (double) channels.size() / kSampleRate;
    state.counters["us_per_channel_second"] = benchmark::Counter (1.0e-6 * channelSeconds,
                                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (const auto* peaks = bank.truePeaks())
        state.counters["interpolated_fraction"] =
            (double) peaks->interpolatedFrames() / (double) (peaks->interpolatedFrames() + peaks->skippedFrames());
}
} // namespace

BENCHMARK_CAPTURE (meterBank, summary_noise_baseline, &Kernels::baseline(), MeterBank::Scope::full, false);
BENCHMARK_CAPTURE (meterBank, summary_noise_avx2, Kernels::avx2(), MeterBank::Scope::full, false);
BENCHMARK_CAPTURE (meterBank, summary_clipped_baseline, &Kernels::baseline(), MeterBank::Scope::full, true);
BENCHMARK_CAPTURE (meterBank, summary_clipped_avx2, Kernels::avx2(), MeterBank::Scope::full, true);
BENCHMARK_CAPTURE (meterBank, integrated_only_best, &Kernels::best(), MeterBank::Scope::integratedOnly, false);
