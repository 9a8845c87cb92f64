// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PannerSource.h"
#include "SourcePair.h"
#include "processor/Level.h"

#include <vector>

/** The panner's fixed scene of twelve sources and five pairs, and the level
    rules that every part of the panner shares. */
namespace orvane::panner
{
constexpr double kOffThresholdDb = level::kOffThresholdDb;
constexpr double kOffDb = level::kFloorDb;
constexpr double kMinLevelDb = -40.0; // innermost level the mouse can set
constexpr double kMaxLevelDb = 0.0;
constexpr int kFirstHeightPair = 3;

/** The sources in speaker order, so that index i is speaker i. */
std::vector<PannerSource> initialSources();
std::vector<SourcePair> initialPairs();

inline bool isOff (const PannerSource& s) noexcept
{
    return s.gainDb <= kOffThresholdDb;
}

/** LFE lives in the scene only to receive levels: it is never drawn, hit or listed. */
inline bool isHidden (const PannerSource& s) noexcept
{
    return s.name == "LFE";
}

inline bool isHeight (const PannerSource& s) noexcept
{
    return s.pairIndex >= kFirstHeightPair;
}

/** A level as the normalised weight the callbacks report: 0 is -70 dB, 1 is 0 dB. */
float weightForDb (double db) noexcept;
} // namespace orvane::panner
