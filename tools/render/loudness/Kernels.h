// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orvane::loudness
{
/** The meter's inner loops for one instruction set. The same source is compiled once for the
    build's baseline (SSE2 on x86-64, NEON or plain scalar code elsewhere) and, on x86-64, once
    more for AVX2 with FMA; best() picks what the processor runs. */
struct Kernels
{
    /** Channels that one filter group holds, side by side in a row. */
    static constexpr int kLanes = 8;

    /** K-weighting coefficients: the shelf's in float, with the high-pass's numerator gain folded
        into it, and the high-pass's recursion z = v - a1 z1 - a2 z2 as one on its outputs'
        differences d = z - z1: d = v - s z2 + p d1, with s = 1 + a1 + a2 and p = -1 - a1. As the
        rate rises its poles crowd 1 (6e-4 from it at 384 kHz) and s shrinks to 4e-7: a1 and a2
        in float would misplace them (a 20 Hz tone read 0.28 LU low at 384 kHz), where s and p,
        each held to a float's relative precision, do not. */
    struct Coefficients
    {
        float shelfB0, shelfB1, shelfB2, shelfA1, shelfA2;
        double highPassS, highPassP;
    };

    /** A group's filter memory, kLanes values each: the last two inputs and shelf outputs in
        float, and the last high-pass output and its difference from the one before in double. */
    struct alignas (32) GroupState
    {
        float inputs[4 * kLanes] {};
        double outputs[2 * kLanes] {};
    };

    /** The polyphase interpolators of the true-peak meter: every phase but the one on the samples. */
    static constexpr int k4xPhases = 3, k4xTaps = 12;
    static constexpr int k2xPhases = 1, k2xTaps = 24;

    /** K-weights `frames` frames of `numChannels` channels, a pointer per channel, and adds each
        channel's sum of squares to `energy`. The channels are read kLanes at a time (a group, with
        its state); pointers past the last channel, up to a whole group, must be readable. */
    using KWeight = void (*) (const float* const* channels, int numChannels, int frames,
                              const Coefficients& coefficients, GroupState* states, double* energy);

    /** The high-pass's recursion in float, its squares summed in float over short runs, or all of
        it in double, for the rates whose poles crowd 1 (KWeighting::preciseHighPass). */
    KWeight kWeight, kWeightPrecise;

    /** target[i] = the sum of gains[k] * sources[k][i] over `count` sources, for n samples; returns
        the sum of target[i] * with[i], carried in double, found on the same pass. */
    double (*mix) (float* target, const float* const* sources, const float* gains, int count, int n, const float* with);

    /** Whether all n samples are finite and no larger in magnitude than `limit`. */
    bool (*allWithin) (const float* x, int n, float limit);

    /** The largest magnitude in each `chunk` samples of n (the last chunk may be shorter), one a
        chunk into `peaks`. Adds the samples' squares to `squares`, kLanes running sums whose total
        is the sum of squares: no call pays for adding the lanes up. Squares are summed in float
        within a call, so calls should be no more than a few thousand samples. */
    void (*chunkPeaks) (const float* x, int n, int chunk, float* peaks, double* squares);

    /** The largest magnitude that the interpolators produce between x[0] and x[n - 1]; x[-1] back
        to x[1 - taps] hold the samples before. Coefficients run phase by phase, newest sample first. */
    float (*interpolatedPeak4x) (const float* x, int n, const float* coefficients);
    float (*interpolatedPeak2x) (const float* x, int n, const float* coefficients);

    const char* name;

    /** The build's baseline: runs on every processor the build targets. */
    static const Kernels& baseline();

    /** AVX2 with FMA, or nullptr where the build or the processor has none. */
    static const Kernels* avx2();

    /** The fastest the processor runs. */
    static const Kernels& best();

private:
    /** The AVX2 table itself, compiled for AVX2: reached only through avx2()'s check. */
    static const Kernels& avx2Table();
};
} // namespace orvane::loudness
