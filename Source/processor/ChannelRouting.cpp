// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelRouting.h"

namespace orvane
{
namespace
{
using CT = juce::AudioChannelSet::ChannelType;

// Marks a speaker the layout does not have; routeSpeakers leaves its channel at -1.
constexpr CT none = juce::AudioChannelSet::unknown;

// Speaker to channel type per layout kind; 5.1 prefers the plain surrounds when the set has them.
constexpr CT kSpeakerTypes[kNumLayoutKinds][kNumSpeakers] = {
    { CT::left, CT::right, CT::centre, CT::LFE, CT::leftSurroundSide, CT::rightSurroundSide, CT::leftSurroundRear,
      CT::rightSurroundRear, CT::topFrontLeft, CT::topFrontRight, CT::topRearLeft, CT::topRearRight },
    { CT::left, CT::right, CT::centre, CT::LFE, CT::leftSurroundSide, CT::rightSurroundSide, CT::leftSurroundRear,
      CT::rightSurroundRear, CT::topSideLeft, CT::topSideRight, none, none },
    { CT::left, CT::right, CT::centre, CT::LFE, CT::leftSurroundSide, CT::rightSurroundSide, CT::leftSurroundRear,
      CT::rightSurroundRear, none, none, none, none },
    { CT::left, CT::right, CT::centre, CT::LFE, CT::leftSurround, CT::rightSurround, none, none, none, none, none,
      none },
};

juce::AudioChannelSet fiveOneWithSideSurrounds()
{
    return juce::AudioChannelSet::channelSetWithChannels (
        { CT::left, CT::right, CT::centre, CT::LFE, CT::leftSurroundSide, CT::rightSurroundSide });
}
} // namespace

// Any number outside the known kinds gives 7.1.4, as in routeSpeakers.
juce::AudioChannelSet channelSetOf (int layoutKind)
{
    switch (layoutKind)
    {
        case Layout712: return juce::AudioChannelSet::create7point1point2();
        case Layout71: return juce::AudioChannelSet::create7point1();
        case Layout51: return juce::AudioChannelSet::create5point1();
        default: return juce::AudioChannelSet::create7point1point4();
    }
}

std::optional<int> layoutKindOf (const juce::AudioChannelSet& set)
{
    for (int kind = 0; kind < kNumLayoutKinds; ++kind)
        if (set == channelSetOf (kind))
            return kind;

    // create5point1 uses the plain surround types, so a 5.1 set with side surrounds does not equal
    // it and needs a check of its own.
    if (set == fiveOneWithSideSurrounds())
        return Layout51;

    return std::nullopt;
}

void routeSpeakers (const juce::AudioChannelSet& output, int layoutKind, bool vst3Order,
                    int (&speakerChannel)[kNumSpeakers])
{
    // Every early return and every speaker left out below relies on this.
    std::fill (std::begin (speakerChannel), std::end (speakerChannel), -1);

    const int numChannels = output.size();
    constexpr int minSurroundChannels = 6;

    // Below six channels only stereo is routed, to channels 0 and 1. Mono and three to five
    // channels leave every speaker without a channel.
    if (numChannels < minSurroundChannels)
    {
        if (numChannels == 2)
        {
            speakerChannel[L] = 0;
            speakerChannel[R] = 1;
        }
        return;
    }

    const int kind = juce::isPositiveAndBelow (layoutKind, kNumLayoutKinds) ? layoutKind : Layout714;
    CT types[kNumSpeakers];
    std::copy (std::begin (kSpeakerTypes[kind]), std::end (kSpeakerTypes[kind]), types);

    if (kind == Layout51)
    {
        const auto has = [&output] (CT type)
        {
            return output.getChannelIndexForType (type) >= 0;
        };
        // Chosen for each side by itself. A set with neither type ends with -1, as the lookup at
        // the end finds no channel.
        types[Ls] = has (CT::leftSurround) ? CT::leftSurround : CT::leftSurroundSide;
        types[Rs] = has (CT::rightSurround) ? CT::rightSurround : CT::rightSurroundSide;
    }

    // In 7.1, whose set has the sides on channels 4 and 5 and the rears on 6 and 7, the sides now
    // go to 6 and 7 and the rears to 4 and 5. 5.1 must be left out: its rear entries are `none`,
    // and the swap would take its surrounds away.
    if (vst3Order && kind != Layout51)
    {
        std::swap (types[Ls], types[Lrs]);
        std::swap (types[Rs], types[Rrs]);
    }

    // getChannelIndexForType gives -1 for a type the set lacks, which is also the mark for no
    // channel.
    for (int k = 0; k < kNumSpeakers; ++k)
        if (types[k] != none)
            speakerChannel[k] = output.getChannelIndexForType (types[k]);
}
} // namespace orvane
