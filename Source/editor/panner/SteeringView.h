// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "steered/DirectionEnergy.h"

#include <cstdint>

namespace orvane
{
/** What the panner's backdrop shows of the spectral path: the frames the audio thread tallied,
    averaged over each step and smoothed, as whole brightness levels of each stage cell in each
    band and of each pair's ambience, and the programme's direct share in percent. Whole levels
    let a step that changes nothing the eye can tell leave the cached picture alone. */
class SteeringView
{
public:
    static constexpr int kLevels = 24; // brightness steps above dark
    static constexpr double kRangeDb = 24.0; // this far below full brightness a part is dark

    /** Shown in Spectral mode only; hidden, it shows nothing. */
    void setShown (bool) noexcept;
    bool isShown() const noexcept { return shown; }

    /** A frame the audio thread tallied since the last step. */
    void take (const DirectionEnergy&) noexcept;

    /** Smooths towards the frames taken since the last step, or towards silence when none came
        for a while. True if a level or the direct share changed. */
    bool step() noexcept;

    int cellLevel (int band, int cell) const noexcept { return cells[band][cell]; }
    int pairLevel (int pair) const noexcept { return pairs[pair]; }

    /** The direct part's share of the programme, 0 to 100, or -1 when there is none to tell. */
    int directPercent() const noexcept { return percent; }

    /** Whether anything is lit or told. */
    bool anyShown() const noexcept { return lit; }

private:
    bool shown = false, changePending = false, lit = false;
    DirectionEnergy sum, smoothed;
    int framesTaken = 0, stepsWithoutFrames = 0;
    std::uint8_t cells[DirectionEnergy::kBands][DirectionEnergy::kCells] {};
    std::uint8_t pairs[DirectionEnergy::kPairs] {};
    int percent = -1;
};
} // namespace orvane
