// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Level.h"

/** The eleven pair values of the upmix and the two macros that act on them.

    The pair parameters store base values; spread (degrees) shifts every
    correlation and tilt (-1 to 1) moves level between wide and narrow pairs,
    giving the effective values that the engine and every display use. The
    inverse helpers solve the macros for the base value that yields a wanted
    effective value, clamped to what the parameters can hold. */
namespace orvane
{
constexpr int kNumCorrelations = 5;
constexpr int kNumWeights = 6;

struct PairValues
{
    float correl[kNumCorrelations] {}; // L/R, Ls/Rs, Lrs/Rrs, Ltf/Rtf, Ltb/Rtb; 0 to 1
    float weight[kNumWeights] {}; // L/R, C, Ls/Rs, Lrs/Rrs, Ltf/Rtf, Ltb/Rtb; dB
};

constexpr const char* kCorrelIds[kNumCorrelations] = { "Correl-LR", "Correl-LsRs", "Correl-LrsRrs", "Correl-LtfRtf",
                                                       "Correl-LtbRtb" };

constexpr const char* kWeightIds[kNumWeights] = { "weight-LR",     "weight-C",      "weight-LsRs",
                                                  "weight-LrsRrs", "weight-LtfRtf", "weight-LtbRtb" };

/** For each weight, the index of the same pair's correlation; -1 for the centre. */
constexpr int kWeightPanSlot[kNumWeights] = { 0, -1, 1, 2, 3, 4 };

constexpr int kCentreWeight = 1;
constexpr float kDegreesPerCorrelation = 180.0f;
constexpr float kTiltRangeDb = 24.0f;
constexpr float kWeightFloorDb = (float) level::kFloorDb;
constexpr float kWeightCeilingDb = 0.0f;

PairValues applyMacros (const PairValues& base, float spread, float tilt) noexcept;

/** The base correlation whose effective value under `spread` is `effective`. */
float baseCorrelationFor (float effective, float spread) noexcept;

/** The base weight (dB) whose effective value is `effectiveDb` for a pair whose
    effective correlation is `correlation` (0 for the centre). */
float baseWeightFor (float effectiveDb, float correlation, float tilt) noexcept;
} // namespace orvane
