// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpmixEngine.h"

#include "Level.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane
{
namespace
{
constexpr double kQuarterTurn = 1.5707963; // deliberately this value, not full-precision pi / 2
constexpr double kHeightFold = 0.70710678;
constexpr double kBusGainScale = 0.705;
constexpr double kMidTarget = 1.41;
constexpr double kSideTarget = 0.707;
// Upper limit for a bus normaliser, so a bus of quiet sources is not lifted back to full level.
constexpr double kNormaliserCap = 2.0;
constexpr double kSumFloor = 1.0e-12;
// Keeps a panned source just short of the full side position: at 0.99 the mid weight is still
// about 0.016 instead of vanishing.
constexpr double kAzimuthLimit = 0.99;

// Chunk length of the settled path: its scratch arrays live on the stack.
constexpr int kChunk = 64;

inline double round3 (double x) noexcept
{
    return std::round (x * 1000.0) * 0.001;
}
inline double clamp01 (double x) noexcept
{
    return x < 0.0 ? 0.0 : std::min (x, 1.0);
}
// Maps 0..1 onto 0..180 degrees, so 0.5 gives 90. The callers negate the result for the left
// speaker of a pair.
inline double azimuthOf (float correlation) noexcept
{
    return clamp01 (correlation) * 180.0;
}

// The factor that brings a weighted sum to its target, in steps of 0.001. With a target of 1.41, a
// sum of 1.2 gives 1.175, while 0.5 would need 2.82 and gets 2.0. An empty sum gives 0 and avoids
// the division by zero.
inline double normaliser (double target, double sum) noexcept
{
    return sum < kSumFloor ? 0.0 : std::min (round3 (target / sum), kNormaliserCap);
}

// Pairs every field of `a` with the same field of `b`. Gliding and the settled test both depend on
// it: a field added to Gains but not here would not glide, it would jump when the others settle.
template <typename Fn>
inline void forEachGain (UpmixEngine::Gains& a, const UpmixEngine::Gains& b, Fn&& fn) noexcept
{
    for (int k = 0; k < kNumSpeakers; ++k)
    {
        fn (a.gainL[k], b.gainL[k]);
        fn (a.gainR[k], b.gainR[k]);
    }

    fn (a.keep, b.keep);
    fn (a.mainDry, b.mainDry);
    fn (a.mainHighPass, b.mainHighPass);
    fn (a.mainAllPass, b.mainAllPass);
    fn (a.keepDry, b.keepDry);
    fn (a.keepAllPass, b.keepAllPass);
    fn (a.lfe, b.lfe);
}
} // namespace

// Works in two passes, because the normalisers need the sums over all sources before any gain can
// be written. Each source's level counts in those sums, so changing one speaker's weight also
// shifts the gains of the others on the bus.
void UpmixEngine::computeBus (const Out* sources, int count, const int* speakers, double busGain, double midScale,
                              double sideScale) noexcept
{
    double mid[kMaxBusSources], leftSide[kMaxBusSources], rightSide[kMaxBusSources], level[kMaxBusSources];
    double sumMid = 0.0, sumLeft = 0.0, sumRight = 0.0;
    count = std::clamp (count, 0, kMaxBusSources);

    for (int i = 0; i < count; ++i)
    {
        const double p = std::clamp (sources[i].azimuth / 180.0, -kAzimuthLimit, kAzimuthLimit);
        // A quarter-cosine pan: at -90 degrees p is -0.5, so mid and left side are both about
        // 0.707 and right side is 0. A centre source has mid 1 and no side part.
        mid[i] = std::cos (p * kQuarterTurn);
        leftSide[i] = p < 0.0 ? std::cos ((-1.0 - p) * kQuarterTurn) : 0.0;
        rightSide[i] = p > 0.0 ? std::cos ((1.0 - p) * kQuarterTurn) : 0.0;
        level[i] = orvane::level::gainOf (sources[i].gainDb);

        sumMid += mid[i] * level[i];
        sumLeft += leftSide[i] * level[i];
        sumRight += rightSide[i] * level[i];
    }

    const double kR = normaliser (kMidTarget, sumMid);
    const double kQ = normaliser (kSideTarget, sumLeft);
    const double kP = normaliser (kSideTarget, sumRight);
    const double g = busGain * kBusGainScale;

    for (int i = 0; i < count; ++i)
    {
        // At most one of q and s is non-zero. The sum below reduces to m = r * b * midScale and
        // the difference to side = (q - s) * b * sideScale, so the two scales act on mid and side
        // independently. A lone pair at +-90 degrees with level 1 gives its left speaker about
        // 0.996 of the left input and -0.001 of the right.
        const double r = mid[i] * kR, q = leftSide[i] * kQ, s = rightSide[i] * kP;
        const double b = level[i] * g;
        const double leftWeighted = (q + r - s) * b;
        const double rightWeighted = (r - q + s) * b;
        const double m = (leftWeighted + rightWeighted) * 0.5 * midScale;
        const double side = (leftWeighted - rightWeighted) * 0.5 * sideScale;
        target.gainL[speakers[i]] = m + side;
        target.gainR[speakers[i]] = m - side;
    }
}

// The order matters: the buses write the speaker gains first, then the 7.1.2 fold and the keepLR
// override rewrite some of them.
void UpmixEngine::computeTargets() noexcept
{
    // Entry i is the destination of source i in the matching table below, so both must keep the
    // same order.
    static constexpr int horizDst[] = { L, R, C, Ls, Rs, Lrs, Rrs };
    static constexpr int heightDst[] = { Ltf, Rtf, Ltb, Rtb };

    const double rearDb = layout == Layout51 ? level::kFloorDb : (double) weightLrsRrs;
    const Out horizontal[] = {
        { -azimuthOf (correlLR), weightLR },
        { azimuthOf (correlLR), weightLR },
        { 0.0, weightC },
        { -azimuthOf (correlLsRs), weightLsRs },
        { azimuthOf (correlLsRs), weightLsRs },
        { -azimuthOf (correlLrsRrs), rearDb },
        { azimuthOf (correlLrsRrs), rearDb },
    };
    computeBus (horizontal, 7, horizDst, 1.0, 1.0, 1.0);

    // 7.1.2 counts as having heights: all four are computed here and folded afterwards.
    const bool hasHeights = layout != Layout71 && layout != Layout51;
    const double frontDb = hasHeights ? (double) weightLtfRtf : level::kFloorDb;
    const double backDb = hasHeights ? (double) weightLtbRtb : level::kFloorDb;
    const Out height[] = {
        { -azimuthOf (correlLtfRtf), frontDb },
        { azimuthOf (correlLtfRtf), frontDb },
        { -azimuthOf (correlLtbRtb), backDb },
        { azimuthOf (correlLtbRtb), backDb },
    };
    constexpr double halfPi = 1.5707963267948966;
    constexpr double sqrt2 = 1.4142135623730951;
    // Moves the height bus from mid to side at constant power: ambiance 0 gives scales of 1.414
    // and 0, 0.5 gives 1 and 1, and 1 gives 0 and 1.414.
    const double theta = clamp01 (ambiance) * halfPi;
    computeBus (height, 4, heightDst, level::gainOf (heightDb), sqrt2 * std::cos (theta), sqrt2 * std::sin (theta));

    if (layout == Layout712)
    {
        // Only two height speakers: the rear heights fold into the front ones.
        for (double* gain : { target.gainL, target.gainR })
        {
            // Two equal gains of 0.5 fold to about 0.707.
            gain[Ltf] = (gain[Ltf] + gain[Ltb]) * kHeightFold;
            gain[Rtf] = (gain[Rtf] + gain[Rtb]) * kHeightFold;
            gain[Ltb] = gain[Rtb] = 0.0;
        }
    }

    // The LFE takes nothing from the matrix; both renderers feed it from the low-pass, scaled by
    // `lfe`.
    target.gainL[LFE] = target.gainR[LFE] = 0.0;

    // The kept input replaces the matrix feed of L and R. Their weights have already counted in
    // the bus normalisation, so the other speakers keep their gains.
    if (keepLR)
        target.gainL[L] = target.gainL[R] = target.gainR[L] = target.gainR[R] = 0.0;
    target.keep = keepLR ? 1.0 : 0.0;

    const double lfe = level::gainOf (lfeGainDb);
    // Mode 0 high-passes the mains and feeds the LFE, mode 1 leaves the mains dry and mutes the
    // LFE, and mode 2 or above sends full-range mains through the all-pass alongside the LFE. The
    // kept signal is dry in mode 1 and all-passed otherwise, which keeps its phase in line with
    // the crossover.
    const bool fullNoSub = lfeMode == 1;
    const bool fullPlusSub = lfeMode >= 2;
    target.mainDry = fullNoSub ? 1.0 : 0.0;
    target.mainHighPass = (fullNoSub || fullPlusSub) ? 0.0 : 1.0;
    target.mainAllPass = fullPlusSub ? 1.0 : 0.0;
    target.keepDry = fullNoSub ? 1.0 : 0.0;
    target.keepAllPass = fullNoSub ? 0.0 : 1.0;
    target.lfe = fullNoSub ? 0.0 : lfe;
}

// The upper limit, 21600 Hz at 48 kHz, stays below half the sample rate, where the tangent in
// designCrossover() would run off to infinity.
double UpmixEngine::effectiveCutoff() const noexcept
{
    constexpr double minCutoff = 10.0, maxCutoffRatio = 0.45;
    return lfeFreq < minCutoff ? minCutoff : std::min (maxCutoffRatio * sampleRate, (double) lfeFreq);
}

// For a fall of 120 dB the logarithm is about 13.8, so an 80 Hz cutoff rings for about 55 ms.
double UpmixEngine::ringSeconds() const noexcept
{
    // A third-order Butterworth's complex poles decay at half its angular cutoff, pi * fc.
    return std::log (std::pow (10.0, kRingDepthDb / 20.0)) / (3.14159265358979323846 * effectiveCutoff());
}

void UpmixEngine::designCrossover() noexcept
{
    const double fc = effectiveCutoff();

    // Only the cutoff is compared. After a change of sample rate that leaves it the same,
    // resetFilters() has to run first to force a new design.
    if (fc == designedCutoff)
        return;

    designedCutoff = fc;

    // Bilinear transform with the cutoff prewarped. Each filter is a first-order section followed
    // by a second-order one, and the low-pass and high-pass share their poles, hence the common a1
    // and a2.
    const double K = std::tan (3.14159265358979323846 * fc / sampleRate);
    const double K2 = K * K;

    const double firstA1 = (K - 1.0) / (K + 1.0);
    const double n = 1.0 / (1.0 + K + K2);
    const double a1 = 2.0 * (K2 - 1.0) * n;
    const double a2 = (1.0 - K + K2) * n;

    for (ThirdOrderFilter* f : { &highPassLeft, &highPassRight })
    {
        f->first.setCoefficients (1.0 / (1.0 + K), -1.0 / (1.0 + K), firstA1);
        f->second.setCoefficients (n, -2.0 * n, n, a1, a2);
    }

    lowPassMono.first.setCoefficients (K / (1.0 + K), K / (1.0 + K), firstA1);
    lowPassMono.second.setCoefficients (K2 * n, 2.0 * K2 * n, K2 * n, a1, a2);

    // The second-order all-pass equals the sum of the low-pass and high-pass outputs.
    for (Biquad* f : { &allPassLeft, &allPassRight })
        f->setCoefficients (a2, a1, 1.0, a1, a2);
}

void UpmixEngine::resetFilters() noexcept
{
    highPassLeft.reset();
    highPassRight.reset();
    lowPassMono.reset();
    allPassLeft.reset();
    allPassRight.reset();
    // No effective cutoff is negative, so the next designCrossover() cannot return early.
    designedCutoff = -1.0;
}

// A NaN or infinity in a recursive filter feeds back into itself for good. Only the filters
// affected are cleared, so the others run on without a break.
void UpmixEngine::resetNonFiniteFilters() noexcept
{
    // One bad input sample must not silence the plug-in until the next prepare.
    for (ThirdOrderFilter* f : { &highPassLeft, &highPassRight, &lowPassMono })
        if (!f->hasFiniteState())
            f->reset();

    for (Biquad* f : { &allPassLeft, &allPassRight })
        if (!f->hasFiniteState())
            f->reset();
}

bool UpmixEngine::snapIfSettled() noexcept
{
    // A bytewise test is enough for the common case, as Gains holds nothing but doubles. Zeros of
    // opposite sign differ here but pass the slower test below.
    if (std::memcmp (&current, &target, sizeof (Gains)) == 0)
        return true;

    double largest = 0.0;
    bool finite = true;
    forEachGain (current, target,
                 [&] (double& c, double t)
                 {
                     const double d = std::abs (t - c);
                     // Tracked separately because std::max drops a NaN passed as its second
                     // argument, which would then look settled.
                     finite = finite && std::isfinite (d);
                     largest = std::max (largest, d);
                 });

    if (!finite || largest >= kSettledDifference)
        return false;

    // The glide only approaches its target, so without this copy the slower path would run on.
    // With smoothing at 0.002, a step of 1 takes about 10,350 samples to get here.
    current = target;
    return true;
}

void UpmixEngine::render (const float* left, const float* right, float* const* speakers, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int end = std::min (numSamples, start + kChunk);

        // Chosen anew for each chunk, so a glide can finish in the middle of a block: 100 samples
        // run as 64 and 36.
        if (snapIfSettled())
            renderSettled (left, right, speakers, start, end);
        else
            renderGliding (left, right, speakers, start, end);
    }

    resetNonFiniteFilters();
}

// Runs every filter whatever its weight, so the states are up to date when a change of mode glides
// another path in.
UpmixEngine::CrossoverSample UpmixEngine::crossover (double inL, double inR) noexcept
{
    const auto& g = current;
    const double hL = highPassLeft.process (inL), hR = highPassRight.process (inR);
    const double lo = lowPassMono.process ((inL + inR) * kMonoSumScale);
    const double aL = allPassLeft.process (inL), aR = allPassRight.process (inR);
    return { g.mainDry * inL + g.mainHighPass * hL + g.mainAllPass * aL,
             g.mainDry * inR + g.mainHighPass * hR + g.mainAllPass * aR, g.keepDry * inL + g.keepAllPass * aL,
             g.keepDry * inR + g.keepAllPass * aR, lo };
}

void UpmixEngine::renderGliding (const float* left, const float* right, float* const* speakers, int start,
                                 int end) noexcept
{
    const double s = smoothing;
    auto& g = current;

    for (int i = start; i < end; ++i)
    {
        // The gains move before the sample is mixed. At 0.002 per sample the time constant is
        // about 500 samples, some 10 ms at 48 kHz.
        forEachGain (current, target, [s] (double& c, double t) { c += (t - c) * s; });

        const auto x = crossover (left != nullptr ? (double) left[i] : 0.0, right != nullptr ? (double) right[i] : 0.0);

        for (int k = 0; k < kNumSpeakers; ++k)
        {
            double out = g.gainL[k] * x.mainLeft + g.gainR[k] * x.mainRight;
            if (k == L)
                out += g.keep * x.keptLeft;
            if (k == R)
                out += g.keep * x.keptRight;
            if (k == LFE)
                out = x.lowPassed * g.lfe;
            speakers[k][i] = (float) out;
        }
    }
}

void UpmixEngine::renderSettled (const float* left, const float* right, float* const* speakers, int start,
                                 int end) noexcept
{
    // With the gains constant, the recursive filters run first, on as few live
    // registers as possible; the mixes and the twelve outputs are then plain
    // vector loops over the chunk.
    const int n = end - start;
    const auto& g = current;
    Double2 x[kChunk], h[kChunk], a[kChunk];
    double mL[kChunk], mR[kChunk], kL[kChunk], kR[kChunk], lo[kChunk];

    for (int i = 0; i < n; ++i)
        x[i] = Double2 { left != nullptr ? (double) left[start + i] : 0.0,
                         right != nullptr ? (double) right[start + i] : 0.0 };

    // These work on copies of the filter states, which must be stored back after the loop because
    // the next chunk may take the gliding path.
    StereoThirdOrderFilter highPass (highPassLeft, highPassRight);
    StereoBiquad allPass (allPassLeft, allPassRight);
    auto lowPass = lowPassMono;

    for (int i = 0; i < n; ++i)
    {
        h[i] = highPass.process (x[i]);
        lo[i] = lowPass.process ((x[i][0] + x[i][1]) * kMonoSumScale);
        a[i] = allPass.process (x[i]);
    }

    highPass.storeTo (highPassLeft, highPassRight);
    allPass.storeTo (allPassLeft, allPassRight);
    lowPassMono = lowPass;

    for (int i = 0; i < n; ++i)
    {
        // The same mix as in crossover(). The two must stay equal, or the output would step when a
        // glide settles.
        const Double2 m = g.mainDry * x[i] + g.mainHighPass * h[i] + g.mainAllPass * a[i];
        const Double2 kept = g.keepDry * x[i] + g.keepAllPass * a[i];
        mL[i] = m[0];
        mR[i] = m[1];
        kL[i] = kept[0];
        kR[i] = kept[1];
    }

    for (int k = 0; k < kNumSpeakers; ++k)
    {
        float* out = speakers[k] + start;
        const double gL = g.gainL[k], gR = g.gainR[k];

        // Tested first: the LFE's matrix gains are zero, so the silent branch below would
        // otherwise mute it.
        if (k == LFE)
        {
            for (int i = 0; i < n; ++i)
                out[i] = (float) (lo[i] * g.lfe);
        }
        else if ((k == L || k == R) && g.keep != 0.0)
        {
            const double* keepSignal = k == L ? kL : kR;
            for (int i = 0; i < n; ++i)
                out[i] = (float) (gL * mL[i] + gR * mR[i] + g.keep * keepSignal[i]);
        }
        else if (gL == 0.0 && gR == 0.0)
        {
            // Unused speakers, such as the rear heights in 7.1.2, still have to be written, or the
            // buffer would keep its old contents.
            std::fill (out, out + n, 0.0f);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                out[i] = (float) (gL * mL[i] + gR * mR[i]);
        }
    }
}
} // namespace orvane
