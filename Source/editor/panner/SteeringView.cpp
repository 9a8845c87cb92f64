// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteeringView.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane
{
namespace
{
// A step is the panner's halo step, about 31 Hz: this share of the way each step, about
// 150 ms to settle, calm to the eye and still quick to follow a move.
constexpr float kGlide = 0.2f;

// Without a frame for this many steps, about a quarter second, the view goes dark.
constexpr int kStepsToSilence = 8;

// A band this far below the programme shows nothing: its direct part would read as loud as any.
constexpr double kQuietestBand = 1.0e-4;

// The smoothed energy below which nothing is told.
constexpr float kSilence = 1.0e-12f;

constexpr int kWords = (int) (sizeof (DirectionEnergy) / sizeof (float));

float* wordsOf (DirectionEnergy& e) noexcept
{
    return reinterpret_cast<float*> (&e);
}
} // namespace

void SteeringView::setShown (bool on) noexcept
{
    if (on == shown)
        return;
    shown = on;
    changePending = true;
    sum = smoothed = {};
    framesTaken = 0;
}

void SteeringView::take (const DirectionEnergy& frame) noexcept
{
    auto* to = wordsOf (sum);
    const auto* from = reinterpret_cast<const float*> (&frame);
    for (int i = 0; i < kWords; ++i)
        to[i] += from[i];
    ++framesTaken;
}

bool SteeringView::step() noexcept
{
    if (!shown && !changePending)
        return false;

    // A host that stops playing stops the frames: the last of them must not stay lit.
    stepsWithoutFrames = framesTaken > 0 ? 0 : stepsWithoutFrames + 1;
    if (stepsWithoutFrames > kStepsToSilence)
        smoothed = {};
    else if (framesTaken > 0)
    {
        const float perFrame = 1.0f / (float) framesTaken;
        auto* s = wordsOf (smoothed);
        const auto* target = wordsOf (sum);
        for (int i = 0; i < kWords; ++i)
            s[i] += (target[i] * perFrame - s[i]) * kGlide;
    }
    sum = {};
    framesTaken = 0;

    const float total = smoothed.directTotal + smoothed.ambientTotal;
    const bool told = shown && total > kSilence;
    const auto level = [told] (double share)
    {
        if (!told || share <= 0.0)
            return (std::uint8_t) 0;
        const double brightness = 1.0 + 10.0 * std::log10 (share) / kRangeDb;
        return (std::uint8_t) std::clamp ((int) std::lround (brightness * kLevels), 0, kLevels);
    };

    bool changed = std::exchange (changePending, false);
    bool anyLit = false;
    const auto update = [&changed, &anyLit] (std::uint8_t& shownLevel, std::uint8_t now)
    {
        changed = changed || shownLevel != now;
        anyLit = anyLit || now > 0;
        shownLevel = now;
    };
    // Each band shows where its own direct sound lies, as bright as the programme is direct: a
    // room whose direct part is a few stray bins stays dark, and a quiet band still shows its source.
    const double directShare = told ? smoothed.directTotal / total : 0.0;
    for (int band = 0; band < DirectionEnergy::kBands; ++band)
    {
        double inBand = 0.0;
        for (float e : smoothed.direct[band])
            inBand += e;
        const bool audible = inBand > kQuietestBand * total;
        for (int cell = 0; cell < DirectionEnergy::kCells; ++cell)
            update (cells[band][cell], level (audible ? directShare * smoothed.direct[band][cell] / inBand : 0.0));
    }
    for (int pair = 0; pair < DirectionEnergy::kPairs; ++pair)
        update (pairs[pair], level (told ? smoothed.ambientByPair[pair] / total : 0.0));

    const int nowPercent = told ? (int) std::lround (100.0f * smoothed.directTotal / total) : -1;
    changed = changed || nowPercent != percent;
    percent = nowPercent;
    lit = anyLit || percent >= 0;
    return changed;
}
} // namespace orvane
