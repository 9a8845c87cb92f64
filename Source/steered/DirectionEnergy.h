// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orvane
{
/** One frame of the spectral path as the editor shows it: the direct part's energy by where it
    was placed on the front stage, in a few frequency bands, and the ambience's energy as each
    surround and height pair plays it. Only floats, so that it can be copied word by word. */
struct DirectionEnergy
{
    static constexpr int kBands = 3; // lows, mids, highs
    static constexpr int kCells = 13; // from hard left to hard right, by the placed stage angle
    static constexpr int kPairs = 4; // as SteeredUpmix::AmbientPair

    // Where the bands meet.
    static constexpr double kLowMidHz = 250.0;
    static constexpr double kMidHighHz = 2500.0;

    float direct[kBands][kCells] {};
    float ambientByPair[kPairs] {};
    float directTotal = 0.0f, ambientTotal = 0.0f;
};
} // namespace orvane
