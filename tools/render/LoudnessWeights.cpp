// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LoudnessWeights.h"

#include "processor/SpeakerPositions.h"

#include <cmath>

namespace orvane::cli
{
namespace
{
// BS.1770-4 weights the channels between 60 and 120 degrees off the front, below 30 degrees of
// elevation: the side surrounds at +-110 (5.1) or +-90 (7.1.x). ffmpeg's ebur128 filter also gives
// BL, BR, TBL and TBR +1.5 dB, so it reads 7.1 and 7.1.4 renders louder.
constexpr double kSideWeight = 1.41, kFrontWeight = 1.0;

// A mono file plays on both front speakers: twice its energy.
constexpr double kDualMonoWeight = 2.0;

double weightAt (const orvane::SpeakerPosition& position)
{
    const double off = std::abs (position.azimuth);
    if (position.lfe)
        return 0.0;
    return off >= 60.0 && off <= 120.0 && position.elevation < 30.0 ? kSideWeight : kFrontWeight;
}
} // namespace

std::vector<double> LoudnessWeights::forInput (int inputChannels)
{
    return inputChannels == 1 ? std::vector<double> { kDualMonoWeight } : forStereo();
}

std::vector<double> LoudnessWeights::forLayout (const OutputLayout& layout)
{
    std::vector<double> weights;
    for (const auto& channel : layout.channels())
        weights.push_back (weightAt (layout.positionOf (channel)));
    return weights;
}

std::vector<double> LoudnessWeights::forStereo()
{
    return { kFrontWeight, kFrontWeight };
}
} // namespace orvane::cli
