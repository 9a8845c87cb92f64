// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/UpmixEngine.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using orvane::UpmixEngine;

namespace
{
// Checks the upmix engine in two stages: the gain targets that computeTargets derives from the
// settings, and the audio that render makes from them. The target tests compare against worked
// numbers for single pairs, layouts and LFE modes. The render tests run the optimised code beside
// a plain reference that shares its targets and coefficients but keeps its own gains and filter
// states, then look at gliding, null inputs and recovery from non-finite samples. Settings take
// effect through computeTargets, and a changed crossover through designCrossover, before render.
constexpr float kOff = -70.0f;

/** An engine with every pair silent and Keep L/R off, to switch single pairs on. */
UpmixEngine silentEngine (int layout = orvane::Layout714)
{
    UpmixEngine e;
    e.layout = layout;
    // A weight of -70 counts as off and gives gains of exactly zero, not just very small ones,
    // which is why later tests can compare with 0.0.
    e.weightLR = e.weightC = e.weightLsRs = e.weightLrsRrs = e.weightLtfRtf = e.weightLtbRtb = kOff;
    // With Keep L/R on, the L and R speakers would get no upmix gains and the front pair could not
    // be measured.
    e.keepLR = false;
    return e;
}

struct PairCase
{
    const char* what;
    float correlLR;
    // Gains from the left and right input into the L speaker; the R speaker must have the same two
    // swapped.
    double gainL0, gainR0;
};

class OnlyFrontPair : public ::testing::TestWithParam<PairCase>
{
};

TEST_P (OnlyFrontPair, GivesTheWorkedGains)
{
    const auto& c = GetParam();
    auto e = silentEngine();
    e.weightLR = 0.0f;
    e.correlLR = c.correlLR;
    e.computeTargets();

    EXPECT_NEAR (e.target.gainL[orvane::L], c.gainL0, 1e-6) << c.what;
    EXPECT_NEAR (e.target.gainR[orvane::L], c.gainR0, 1e-6) << c.what;
    EXPECT_NEAR (e.target.gainR[orvane::R], c.gainL0, 1e-6) << "R mirrors L";
    EXPECT_NEAR (e.target.gainL[orvane::R], c.gainR0, 1e-6) << "R mirrors L";
}

// The sum of the two gains is what identical inputs get, their difference what opposite inputs
// get. Full correlation leaves identical inputs 0.520521 - 0.476226 = 0.044295 and opposite ones
// 0.996747, while zero correlation passes identical inputs at 0.99405 and cancels opposite ones.
INSTANTIATE_TEST_SUITE_P (
    Engine, OnlyFrontPair,
    ::testing::Values (PairCase { "half correlation: mostly own side", 0.5f, 0.995525, -0.001496 },
                       PairCase { "zero correlation: pure mid", 0.0f, 0.497025, 0.497025 },
                       PairCase { "full correlation: capped normalisers", 1.0f, 0.520521, -0.476226 }));

TEST (UpmixEngine, CentreAloneGetsTheFullMidTarget)
{
    auto e = silentEngine();
    e.weightC = 0.0f;
    e.computeTargets();
    EXPECT_NEAR (e.target.gainL[orvane::C], 0.99405, 1e-9);
    EXPECT_NEAR (e.target.gainR[orvane::C], 0.99405, 1e-9);
}

TEST (UpmixEngine, DefaultParametersOnSevenOneFour)
{
    UpmixEngine e;
    e.correlLR = 0.5f;
    e.weightLR = 0.0f;
    e.weightC = -8.0f;
    e.correlLsRs = 0.75f;
    e.weightLsRs = -3.0f;
    e.correlLrsRrs = 0.9111111f;
    e.weightLrsRrs = kOff;
    e.correlLtfRtf = 0.25f;
    e.weightLtfRtf = kOff;
    e.correlLtbRtb = 0.75f;
    e.weightLtbRtb = kOff;
    e.heightDb = -25.0f;
    e.ambiance = 0.5f;
    e.keepLR = true;
    e.lfeMode = 0;
    e.lfeGainDb = -10.0f;
    e.computeTargets();

    const auto& t = e.target;
    for (int k : { orvane::L, orvane::R })
        EXPECT_EQ (t.gainL[k] + t.gainR[k], 0.0) << "Keep L/R leaves L and R to the untouched input";

    EXPECT_NEAR (t.gainL[orvane::C], 0.168119, 1e-6);
    EXPECT_NEAR (t.gainR[orvane::C], 0.168119, 1e-6);
    EXPECT_NEAR (t.gainL[orvane::Ls], 0.353724, 1e-6);
    EXPECT_NEAR (t.gainR[orvane::Ls], -0.124908, 1e-6);
    EXPECT_NEAR (t.gainR[orvane::Rs], 0.353724, 1e-6);
    EXPECT_NEAR (t.gainL[orvane::Rs], -0.124908, 1e-6);

    // Absolute values are summed so that two gains of opposite sign cannot cancel and pass as
    // silence.
    for (int k : { orvane::Lrs, orvane::Rrs, orvane::Ltf, orvane::Rtf, orvane::Ltb, orvane::Rtb, orvane::LFE })
        EXPECT_EQ (std::abs (t.gainL[k]) + std::abs (t.gainR[k]), 0.0) << orvane::kSpeakerNames[k];

    EXPECT_EQ (t.keep, 1.0);
    EXPECT_EQ (t.mainHighPass, 1.0);
    EXPECT_EQ (t.keepAllPass, 1.0);
    // The gain of -10 dB is 10^(-10/20), or about 0.316.
    EXPECT_NEAR (t.lfe, std::pow (10.0, -0.5), 1e-12);
}

TEST (UpmixEngine, FrontHeightsPerLayout)
{
    // The 7.1.2 figure is the 7.1.4 one times 0.7071: 0.995274 becomes 0.703765. Layouts without
    // height speakers get exactly zero.
    const std::pair<int, double> cases[] = {
        { orvane::Layout714, 0.995274 },
        { orvane::Layout712, 0.703765 }, // the rear heights fold in, 3 dB down
        { orvane::Layout71, 0.0 },
        { orvane::Layout51, 0.0 },
    };

    for (auto [layout, expected] : cases)
    {
        auto e = silentEngine (layout);
        e.weightLtfRtf = 0.0f;
        e.correlLtfRtf = 0.25f;
        e.heightDb = 0.0f;
        e.ambiance = 0.5f;
        e.computeTargets();

        EXPECT_NEAR (e.target.gainL[orvane::Ltf], expected, 1e-6) << orvane::kLayoutNames[layout];
        EXPECT_NEAR (e.target.gainR[orvane::Rtf], expected, 1e-6) << orvane::kLayoutNames[layout];
        EXPECT_EQ (e.target.gainL[orvane::Ltb], 0.0);
        EXPECT_EQ (e.target.gainR[orvane::Rtb], 0.0);
    }
}

TEST (UpmixEngine, FiveOneDropsTheRearPairFromTheBus)
{
    auto withRear = silentEngine (orvane::Layout51);
    withRear.weightLsRs = 0.0f;
    withRear.weightLrsRrs = 0.0f;
    withRear.computeTargets();

    auto withoutRear = silentEngine (orvane::Layout51);
    withoutRear.weightLsRs = 0.0f;
    withoutRear.computeTargets();

    EXPECT_EQ (withRear.target.gainL[orvane::Lrs], 0.0);
    EXPECT_EQ (withRear.target.gainR[orvane::Rrs], 0.0);
    // Exact equality shows that the dropped pair's weight does not enter the level of the pairs
    // that remain; otherwise Ls would get quieter for a speaker 5.1 does not have.
    EXPECT_EQ (withRear.target.gainL[orvane::Ls], withoutRear.target.gainL[orvane::Ls]);
    EXPECT_EQ (withRear.target.gainR[orvane::Ls], withoutRear.target.gainR[orvane::Ls]);
}

TEST (UpmixEngine, AllSilentBusesGiveZeroGains)
{
    auto e = silentEngine();
    e.heightDb = 0.0f;
    e.computeTargets();

    for (int k = 0; k < orvane::kNumSpeakers; ++k)
    {
        // With no active pair there is no level to normalise by. A NaN from dividing zero by zero
        // would fail this comparison as well.
        EXPECT_EQ (e.target.gainL[k], 0.0) << orvane::kSpeakerNames[k];
        EXPECT_EQ (e.target.gainR[k], 0.0) << orvane::kSpeakerNames[k];
    }
}

TEST (UpmixEngine, LfeModesSetTheMixWeights)
{
    struct Row
    {
        int mode;
        double mainDry, mainHighPass, mainAllPass, keepDry, keepAllPass;
        bool lfe;
    };
    // Modes outside 0 to 2 act as the nearest valid one: -1 gives the row of 0, and 5 the row of
    // 2. Mode 1 mutes the LFE although its gain is 0 dB.
    const Row rows[] = {
        { -1, 0, 1, 0, 0, 1, true }, { 0, 0, 1, 0, 0, 1, true }, { 1, 1, 0, 0, 1, 0, false },
        { 2, 0, 0, 1, 0, 1, true },  { 5, 0, 0, 1, 0, 1, true },
    };

    for (const auto& row : rows)
    {
        UpmixEngine e;
        e.lfeMode = row.mode;
        e.lfeGainDb = 0.0f;
        e.computeTargets();
        const auto& t = e.target;
        EXPECT_EQ (t.mainDry, row.mainDry) << row.mode;
        EXPECT_EQ (t.mainHighPass, row.mainHighPass) << row.mode;
        EXPECT_EQ (t.mainAllPass, row.mainAllPass) << row.mode;
        EXPECT_EQ (t.keepDry, row.keepDry) << row.mode;
        EXPECT_EQ (t.keepAllPass, row.keepAllPass) << row.mode;
        EXPECT_EQ (t.lfe, row.lfe ? 1.0 : 0.0) << row.mode;
    }
}

//==============================================================================
// The per-sample algorithm written out plainly, with its own filter sections in
// the textbook evaluation order, as the reference for the optimised renderer.
struct ReferenceSection
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;

    // Copies coefficients and leaves z1 and z2 alone, so a redesign in mid-stream keeps the
    // filter's history.
    void copyCoefficients (const orvane::Biquad& s)
    {
        b0 = s.b0;
        b1 = s.b1;
        b2 = s.b2;
        a1 = s.a1;
        a2 = s.a2;
    }
    // b2 and a2 stay at zero; processFirstOrder does not read them.
    void copyCoefficients (const orvane::FirstOrderSection& s)
    {
        b0 = s.b0;
        b1 = s.b1;
        a1 = s.a1;
    }

    double processFirstOrder (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y;
        return y;
    }

    // Transposed direct form II with a0 normalised to 1. The order matters: z1 takes the old z2,
    // so z2 must be updated last.
    double processBiquad (double x)
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

struct ReferenceThirdOrder
{
    ReferenceSection first, second;

    void copyCoefficients (const orvane::ThirdOrderFilter& f)
    {
        first.copyCoefficients (f.first);
        second.copyCoefficients (f.second);
    }

    double process (double x) { return second.processBiquad (first.processFirstOrder (x)); }
};

// The plain counterpart of the engine. Its current gains must start equal to the engine's, because
// follow copies targets but not the gains reached so far.
struct ReferenceRenderer
{
    UpmixEngine::Gains current, target;
    double smoothing = 0.0;
    ReferenceThirdOrder highPassLeft, highPassRight, lowPassMono;
    ReferenceSection allPassLeft, allPassRight;

    /** Takes the engine's targets and filter design; keeps its own gains and filter states. */
    void follow (const UpmixEngine& e)
    {
        target = e.target;
        smoothing = e.smoothing;
        highPassLeft.copyCoefficients (e.highPassLeft);
        highPassRight.copyCoefficients (e.highPassRight);
        lowPassMono.copyCoefficients (e.lowPassMono);
        allPassLeft.copyCoefficients (e.allPassLeft);
        allPassRight.copyCoefficients (e.allPassRight);
    }

    void render (const float* left, const float* right, float* const* out, int n)
    {
        auto& c = current;
        const auto& t = target;
        const double s = smoothing;

        for (int i = 0; i < n; ++i)
        {
            // The gains move before the sample is computed, so the first sample after a change
            // already uses gains one step closer to the target.
            for (int k = 0; k < orvane::kNumSpeakers; ++k)
            {
                c.gainL[k] += (t.gainL[k] - c.gainL[k]) * s;
                c.gainR[k] += (t.gainR[k] - c.gainR[k]) * s;
            }
            for (auto [cur, tgt] : { std::pair { &c.keep, t.keep },
                                     { &c.mainDry, t.mainDry },
                                     { &c.mainHighPass, t.mainHighPass },
                                     { &c.mainAllPass, t.mainAllPass },
                                     { &c.keepDry, t.keepDry },
                                     { &c.keepAllPass, t.keepAllPass },
                                     { &c.lfe, t.lfe } })
                *cur += (tgt - *cur) * s;

            // A null input counts as silence, but the filters below still run on it and their
            // tails ring out.
            const double L = left ? left[i] : 0.0, R = right ? right[i] : 0.0;
            const double hL = highPassLeft.process (L), hR = highPassRight.process (R);
            // The mono sum is scaled by 3 dB down, so left and right both at 1 give about 1.414.
            const double lo = lowPassMono.process ((L + R) * 0.70710678);
            const double aL = allPassLeft.processBiquad (L), aR = allPassRight.processBiquad (R);
            const double mL = c.mainDry * L + c.mainHighPass * hL + c.mainAllPass * aL;
            const double mR = c.mainDry * R + c.mainHighPass * hR + c.mainAllPass * aR;
            const double kL = c.keepDry * L + c.keepAllPass * aL;
            const double kR = c.keepDry * R + c.keepAllPass * aR;

            for (int k = 0; k < orvane::kNumSpeakers; ++k)
                out[k][i] = (float) (c.gainL[k] * mL + c.gainR[k] * mR);
            // Speakers 0, 1 and 3 overwrite what the loop wrote: the first two add the kept input
            // to the upmix, and the LFE carries the low-passed mono sum in place of any upmix.
            out[0][i] = (float) (c.gainL[0] * mL + c.gainR[0] * mR + c.keep * kL);
            out[1][i] = (float) (c.gainL[1] * mL + c.gainR[1] * mR + c.keep * kR);
            out[3][i] = (float) (lo * c.lfe);
        }
    }
};

// Owns one buffer per speaker and the pointer array that render expects. The pointers stay valid
// as long as the inner vectors are not resized.
struct SpeakerBuffers
{
    explicit SpeakerBuffers (int n) : data (orvane::kNumSpeakers, std::vector<float> ((size_t) n))
    {
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            pointers[k] = data[(size_t) k].data();
    }

    std::vector<std::vector<float>> data;
    float* pointers[orvane::kNumSpeakers];
};

TEST (UpmixEngine, OptimisedRenderMatchesThePlainAlgorithm)
{
    constexpr int blockSize = 333; // not a multiple of any internal chunk
    // A fixed seed makes each run use the same signal, so a mismatch can be reproduced.
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);

    UpmixEngine fast;
    fast.sampleRate = 44100.0;
    fast.smoothing = 1.0 - std::exp (-1.0 / (44100.0 * 0.01));
    fast.weightLtfRtf = fast.weightLtbRtb = -6.0f;
    fast.computeTargets();
    // Both renderers start settled on the same gains, so differences can come from the rendering
    // alone.
    fast.current = fast.target;
    ReferenceRenderer plain;
    plain.current = fast.current;

    SpeakerBuffers a (blockSize), b (blockSize);
    std::vector<float> left (blockSize), right (blockSize);

    for (int block = 0; block < 200; ++block)
    {
        // Settings change at blocks 0, 40, 80, 120 and 160. The 13,320 samples between changes are
        // about 30 time constants of 441 samples, so both the glide and the settled state are
        // compared.
        if (block % 40 == 0)
        {
            // Move every setting so the glide, the mode weights and the crossover all change.
            fast.correlLR = (float) (block % 3) * 0.3f;
            fast.weightC = -3.0f * (float) (block / 40);
            fast.keepLR = (block / 40) % 2 == 0;
            fast.lfeMode = (block / 40) % 3;
            fast.lfeFreq = 60.0f + (float) block * 0.25f;
            fast.computeTargets();
            fast.designCrossover();
            // Must come after computeTargets and designCrossover, whose results it copies.
            plain.follow (fast);
        }

        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = unit (rng);
            // Half of the right channel repeats the left, so the signal has both shared and
            // differing content.
            right[(size_t) i] = 0.5f * left[(size_t) i] + 0.5f * unit (rng);
        }

        fast.render (left.data(), right.data(), a.pointers, blockSize);
        plain.render (left.data(), right.data(), b.pointers, blockSize);

        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (a.data[(size_t) k][(size_t) i], b.data[(size_t) k][(size_t) i], 1e-6)
                    << "block " << block << " speaker " << orvane::kSpeakerNames[k] << " sample " << i;
    }
}

TEST (UpmixEngine, GainsGlideExponentiallyTowardsTheirTargets)
{
    UpmixEngine e;
    e.smoothing = 1.0 - std::exp (-1.0 / 480.0); // 10 ms at 48 kHz
    e.computeTargets();
    const double step = e.target.gainL[orvane::C];
    // Guards the division below against a target too small to measure the glide by.
    ASSERT_GT (step, 0.1);

    constexpr int oneTimeConstant = 480;
    SpeakerBuffers out (oneTimeConstant);
    // The gains glide even without input, so null inputs are enough here. After one time constant
    // they should have covered 1 - 1/e, about 63 percent, of the way from zero.
    e.render (nullptr, nullptr, out.pointers, oneTimeConstant);

    EXPECT_NEAR (e.current.gainL[orvane::C] / step, 1.0 - std::exp (-1.0), 1e-3);
}

TEST (UpmixEngine, NullInputsRenderAsSilenceAndKeepTheFiltersRunning)
{
    UpmixEngine e;
    e.lfeGainDb = 0.0f;
    e.computeTargets();
    // Skips the glide, so the LFE is at its full gain from the first sample.
    e.current = e.target;
    e.designCrossover();

    SpeakerBuffers out (256);
    std::vector<float> impulse (256, 0.0f);
    impulse[0] = 1.0f;
    e.render (impulse.data(), nullptr, out.pointers, 256);
    const double stateAfterImpulse = e.lowPassMono.second.z1;
    ASSERT_NE (stateAfterImpulse, 0.0);

    e.render (nullptr, nullptr, out.pointers, 256);
    EXPECT_NE (e.lowPassMono.second.z1, stateAfterImpulse) << "the filters ran on the silent input";
    // The first sample of the silent block can come only from the filter state left by the
    // impulse.
    EXPECT_NE (out.data[orvane::LFE][0], 0.0f) << "the LFE tail continues";
}

TEST (UpmixEngine, RecoversFromNonFiniteInputWithinOneBlock)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        UpmixEngine e;
        e.lfeGainDb = 0.0f;
        e.computeTargets();
        e.current = e.target;
        e.designCrossover();
        // Remembered to show that the recovery clears the filter states and not the design.
        const auto allPassCoefficient = e.allPassLeft.b0;

        constexpr int n = 128;
        SpeakerBuffers out (n);
        std::vector<float> left (n, 0.25f), right (n, -0.25f);
        // A bad sample in mid-block leaves 87 more samples for it to circulate in the recursive
        // filters. The output of this first block is not checked; the next one must be finite
        // throughout.
        left[40] = bad;
        e.render (left.data(), right.data(), out.pointers, n);

        left[40] = 0.25f;
        e.render (left.data(), right.data(), out.pointers, n);

        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            for (float x : out.data[(size_t) k])
                ASSERT_TRUE (std::isfinite (x)) << orvane::kSpeakerNames[k] << " after " << bad;

        EXPECT_EQ (e.allPassLeft.b0, allPassCoefficient) << "coefficients survive the reset";
        EXPECT_NE (out.data[orvane::C][n - 1], 0.0f) << "the upmix is audible again";
    }
}

TEST (UpmixEngine, OnlyTheFiltersThatWentNonFiniteAreReset)
{
    UpmixEngine e;
    e.computeTargets();
    e.current = e.target;
    e.designCrossover();

    constexpr int n = 64;
    SpeakerBuffers out (n);
    std::vector<float> left (n, 0.0f), right (n, 0.5f);
    // The NaN is the last sample, so no later input can refill the filter after its reset and its
    // state must be exactly zero. The right channel's steady 0.5 leaves a non-zero state, which a
    // reset of all filters would wipe out.
    left[n - 1] = std::numeric_limits<float>::quiet_NaN();
    e.render (left.data(), right.data(), out.pointers, n);

    EXPECT_EQ (e.highPassLeft.second.z1, 0.0);
    EXPECT_NE (e.highPassRight.second.z1, 0.0) << "the right channel kept its state";
    EXPECT_NE (e.allPassRight.z1, 0.0);
}
} // namespace
