// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerScene.h"

#include <lookandfeel/Theme.h>

namespace orvane::panner
{
// Builds the panner's starting tables of sources and pairs, and turns levels into weights. The
// tables refer to each other by position: a source's last field is the index of its pair, -1 for
// none, and a pair names its two sources by index, so reordering either table means renumbering
// the other.
std::vector<PannerSource> initialSources()
{
    constexpr double kFloorDb = -20.0;
    constexpr double kHeightDb = -35.0;

    return {
        { "L", 30.0, kFloorDb, r4::lr, 0.0f, 0 },         { "R", -30.0, kFloorDb, r4::lr, 0.0f, 0 },
        { "C", 0.0, kFloorDb, r4::c, 0.0f, -1 },          { "LFE", 0.0, kFloorDb, r4::lfe, 0.0f, -1 },
        { "Ls", 110.0, kFloorDb, r4::lsRs, 0.0f, 1 },     { "Rs", -110.0, kFloorDb, r4::lsRs, 0.0f, 1 },
        { "Lrs", 150.0, kFloorDb, r4::lrsRrs, 0.0f, 2 },  { "Rrs", -150.0, kFloorDb, r4::lrsRrs, 0.0f, 2 },
        { "Ltf", 45.0, kHeightDb, r4::ltfRtf, 0.0f, 3 },  { "Rtf", -45.0, kHeightDb, r4::ltfRtf, 0.0f, 3 },
        { "Ltb", 120.0, kHeightDb, r4::ltbRtb, 0.0f, 4 }, { "Rtb", -120.0, kHeightDb, r4::ltbRtb, 0.0f, 4 },
    };
}

std::vector<SourcePair> initialPairs()
{
    return {
        { "L/R", 0, 1, 0.0, 180.0 },     { "Ls/Rs", 4, 5, 0.0, 180.0 },     { "Lrs/Rrs", 6, 7, 0.0, 180.0 },
        { "Ltf/Rtf", 8, 9, 0.0, 180.0 }, { "Ltb/Rtb", 10, 11, 0.0, 180.0 },
    };
}

float weightForDb (double db) noexcept
{
    // Levels beyond either end of the scale are held at 0 or 1.
    return (float) juce::jlimit (0.0, 1.0, level::weightOfDb (db));
}
} // namespace orvane::panner
