// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

#include <random>

using PairValues = orvane::SimpleGainAudioProcessor::PairValues;

namespace
{
// Checks how the spread and tilt macros change the stored pair values, and that the setters for
// effective values invert that sum. applyMacros() adds spread / 180 to a correlation and limits it
// to 0..1, then adds (2k - 1) * 24 * tilt dB to a weight, where k is the correlation after spread,
// and limits it to -70..0. The fixture's effective() recomputes this from the stored parameters,
// so a setter is judged by the result and not by what it stored. basePairs() gives all pairs the
// same start values.
PairValues basePairs (float correl, float weight)
{
    PairValues v;
    std::fill (std::begin (v.correl), std::end (v.correl), correl);
    std::fill (std::begin (v.weight), std::end (v.weight), weight);
    return v;
}

TEST (Macros, NeutralMacrosLeaveTheBaseValues)
{
    PairValues base;
    const float correls[] = { 0.0f, 0.3f, 0.5f, 0.9111111f, 1.0f };
    const float weights[] = { -70.0f, -40.0f, -8.0f, -3.0f, 0.0f, -12.5f };
    std::copy (std::begin (correls), std::end (correls), base.correl);
    std::copy (std::begin (weights), std::end (weights), base.weight);

    // Exact equality is wanted: with both macros at 0, values must come through without rounding
    // error.
    const auto e = orvane::SimpleGainAudioProcessor::applyMacros (base, 0.0f, 0.0f);
    for (int i = 0; i < orvane::kNumCorrelations; ++i)
        EXPECT_EQ (e.correl[i], base.correl[i]);
    for (int j = 0; j < orvane::kNumWeights; ++j)
        EXPECT_EQ (e.weight[j], base.weight[j]);
}

TEST (Macros, WorkedExamples)
{
    EXPECT_EQ (orvane::SimpleGainAudioProcessor::applyMacros (basePairs (0.75f, -10.0f), 90.0f, 0.0f).correl[0], 1.0f);
    EXPECT_EQ (orvane::SimpleGainAudioProcessor::applyMacros (basePairs (0.25f, -10.0f), -90.0f, 0.0f).correl[0], 0.0f);

    // With k at 1 the tilt adds the full 24 dB: -10 + 24 is 14, over the top of the range.
    const auto tilted = orvane::SimpleGainAudioProcessor::applyMacros (basePairs (1.0f, -10.0f), 0.0f, 1.0f);
    EXPECT_EQ (tilted.weight[0], 0.0f) << "+24 dB is capped at 0 dB";

    auto centre = basePairs (0.5f, -10.0f);
    // The centre has no correlation and counts as k = 0, so a tilt of 1 lowers it: -60 - 24 is
    // -84, held at -70.
    centre.weight[orvane::kCentreWeight] = -60.0f;
    EXPECT_EQ (orvane::SimpleGainAudioProcessor::applyMacros (centre, 0.0f, 1.0f).weight[orvane::kCentreWeight],
               -70.0f);

    const auto half = orvane::SimpleGainAudioProcessor::applyMacros (basePairs (0.5f, -10.0f), 0.0f, 1.0f);
    EXPECT_EQ (half.weight[0], -10.0f) << "a pair at one half is not tilted";

    // -70 means off, not merely quiet. Here k is about 0.956, so a tilt of 1 would otherwise lift
    // the weight by some 22 dB and switch the pair on.
    for (float tilt : { -1.0f, 0.4f, 1.0f })
        for (float weight :
             orvane::SimpleGainAudioProcessor::applyMacros (basePairs (0.9f, -70.0f), 10.0f, tilt).weight)
            EXPECT_EQ (weight, -70.0f) << "an off pair stays off";
}

struct Fixture : ::testing::Test
{
    orvane::SimpleGainAudioProcessor p;

    PairValues effective() const
    {
        PairValues base;
        for (int i = 0; i < orvane::kNumCorrelations; ++i)
            base.correl[i] = p.getJuceParam (orvane::kCorrelIds[i]);
        for (int j = 0; j < orvane::kNumWeights; ++j)
            base.weight[j] = p.getJuceParam (orvane::kWeightIds[j]);
        return orvane::SimpleGainAudioProcessor::applyMacros (base, p.getJuceParam ("ui_spread"),
                                                              p.getJuceParam ("ui_tilt"));
    }
};

TEST_F (Fixture, InversesReachTheWantedEffectiveValue)
{
    // A fixed seed repeats the same rounds on a given standard library, so a failure can be run
    // again.
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    for (int round = 0; round < 300; ++round)
    {
        p.setJuceParam ("ui_spread", (unit (rng) - 0.5f) * 180.0f);
        p.setJuceParam ("ui_tilt", unit (rng) * 2.0f - 1.0f);
        // With 5 correlations and 6 weights, the two remainders meet in all 30 combinations every
        // 30 rounds.
        const int pair = round % orvane::kNumCorrelations;
        const int weightPair = round % orvane::kNumWeights;
        const float wantedCorrel = unit (rng);
        // Weights are given as a fraction of the 70 dB range. Starting at 0.05, or -66.5 dB, keeps
        // the target clear of 0, which means off.
        const float wantedWeight = 0.05f + 0.95f * unit (rng);

        // The correlation goes first because the weight's tilt depends on it; the other order
        // could shift a weight already set.
        p.setEffectiveCorrelation (pair, wantedCorrel);
        p.setEffectiveWeight (weightPair, wantedWeight);

        const auto e = effective();
        const float spread = p.getJuceParam ("ui_spread");
        // The base stays within 0..1, so a spread of 90 can reach 0.5 to 1 and a spread of -90 can
        // reach 0 to 0.5.
        const float reachableLow = std::max (0.0f, spread / 180.0f);
        const float reachableHigh = std::min (1.0f, 1.0f + spread / 180.0f);
        EXPECT_NEAR (e.correl[pair], std::clamp (wantedCorrel, reachableLow, reachableHigh), 2e-6);

        // The weight is reachable unless the tilted target needs a base above 0 dB or below -70 dB.
        const int slot = orvane::kWeightPanSlot[weightPair];
        // A negative slot marks a weight without a correlation, which tilts as k = 0.
        const float k = slot < 0 ? 0.0f : e.correl[slot];
        const float wantedDb = wantedWeight * 70.0f - 70.0f;
        // Example: a wanted 0.5 is -35 dB; with k = 0.75 and tilt 0.5 the tilt adds 6 dB, so the
        // base must be -41.
        const float neededBase = wantedDb - (2.0f * k - 1.0f) * 24.0f * p.getJuceParam ("ui_tilt");
        // A base of exactly -70 is left out because it is off and takes no tilt.
        if (neededBase <= 0.0f && neededBase > -70.0f)
        {
            EXPECT_NEAR (e.weight[weightPair], wantedDb, 1e-3) << "pair " << weightPair;
        }
    }
}

TEST_F (Fixture, UnreachableTargetsStoreTheNearestBase)
{
    p.setJuceParam ("ui_spread", 90.0f);
    p.setEffectiveCorrelation (0, 0.0f);
    EXPECT_EQ (p.getJuceParam ("Correl-LR"), 0.0f);
    // The target 0 would need a base of -0.5; the nearest is 0, and the spread then adds 0.5.
    EXPECT_EQ (effective().correl[0], 0.5f);

    p.setJuceParam ("ui_tilt", 0.5f);
    p.setEffectiveWeight (2, 0.0f);
    EXPECT_EQ (p.getJuceParam ("weight-LsRs"), -70.0f);
    p.setEffectiveWeight (1, -0.5f);
    EXPECT_EQ (p.getJuceParam ("weight-C"), -70.0f);
}

TEST_F (Fixture, TiltedWeightFollowsTheCorrelation)
{
    // Starts well below 0 dB so that the rise is not hidden by the cap: k going from 0.5 to 0.9
    // moves the weight from -20 to about -10.4.
    p.setJuceParam ("weight-LR", -20.0f);
    p.setJuceParam ("ui_tilt", 0.5f);
    const float before = effective().weight[0];
    p.setEffectiveCorrelation (0, 0.9f);
    EXPECT_GT (effective().weight[0], before);
}

TEST_F (Fixture, OutOfRangeIndicesAndUnknownIdsChangeNothing)
{
    juce::MemoryBlock before, after;
    p.getStateInformation (before);

    // 5 and 6 are the first indices past the end of the correlations and the weights.
    p.setEffectiveCorrelation (5, 0.1f);
    p.setEffectiveCorrelation (-1, 0.1f);
    p.setEffectiveWeight (6, 0.1f);
    p.setEffectiveWeight (-3, 0.1f);
    p.setJuceParam ("no-such-param", 0.3f);

    p.getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (p.getJuceParam ("no-such-param"), 0.0f);
}
} // namespace
