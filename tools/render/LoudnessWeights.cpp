// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/LoudnessWeights.h"

#include <juce_core/juce_core.h>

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
} // namespace

std::vector<double> LoudnessWeights::forInput (int inputChannels)
{
    return inputChannels == 1 ? std::vector<double> { kDualMonoWeight } : forStereo();
}

std::vector<double> LoudnessWeights::forLayout (const OutputLayout& layout)
{
    std::vector<double> weights;
    for (const auto& channel : layout.channels())
    {
        const juce::String name (channel.wavName);
        weights.push_back (name == "LFE" ? 0.0 : name == "SL" || name == "SR" ? kSideWeight : kFrontWeight);
    }
    return weights;
}

std::vector<double> LoudnessWeights::forStereo()
{
    return { kFrontWeight, kFrontWeight };
}
} // namespace orvane::cli
