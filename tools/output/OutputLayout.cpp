// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputLayout.h"

#include "processor/SpeakerLayout.h"

namespace orvane::cli
{
namespace
{
using CT = juce::AudioChannelSet::ChannelType;

// The rear pair goes to BL/BR and the side pair to SL/SR, as the WAV mask names them;
// in ADM terms the rear pair is M+135/M-135 and the side pair M+090/M-090.
const WavChannel kSevenOne[] = {
    { "FL", "L", 0x1, CT::left, 0x01 },
    { "FR", "R", 0x2, CT::right, 0x02 },
    { "FC", "C", 0x4, CT::centre, 0x03 },
    { "LFE", "LFE", 0x8, CT::LFE, 0x04 },
    { "BL", "Lrs", 0x10, CT::leftSurroundRear, 0x1c },
    { "BR", "Rrs", 0x20, CT::rightSurroundRear, 0x1d },
    { "SL", "Ls", 0x200, CT::leftSurroundSide, 0x0a },
    { "SR", "Rs", 0x400, CT::rightSurroundSide, 0x0b },
};
} // namespace

// Starts from the eight 7.1 channels: 7.1 keeps them, the layouts with height append to them, and
// 5.1 replaces the whole list.
OutputLayout OutputLayout::forKind (int layoutKind)
{
    OutputLayout layout;
    // Clamped because the value indexes kLayoutNames on the next line.
    layout.layoutKind = juce::jlimit (0, orvane::kNumLayoutKinds - 1, layoutKind);
    layout.layoutName = orvane::kLayoutNames[layout.layoutKind];
    layout.wavChannels.assign (std::begin (kSevenOne), std::end (kSevenOne));
    auto& c = layout.wavChannels;

    switch (layoutKind)
    {
        case orvane::Layout712:
            layout.set = juce::AudioChannelSet::create7point1point2();
            // The channel types must be ones the chosen JUCE set contains, or bufferChannels()
            // gets -1 for them; the 7.1.2 set has its height pair as top side, not top front.
            c.push_back ({ "TFL", "Ltf", 0x1000, CT::topSideLeft, 0x22 });
            c.push_back ({ "TFR", "Rtf", 0x4000, CT::topSideRight, 0x23 });
            break;

        case orvane::Layout71: layout.set = juce::AudioChannelSet::create7point1(); break;

        case orvane::Layout51:
            layout.set = juce::AudioChannelSet::create5point1();
            // The 5.1 set holds plain surrounds rather than side surrounds, so the pair is spelled
            // out here instead of being copied from the 7.1 table.
            c = { kSevenOne[0],
                  kSevenOne[1],
                  kSevenOne[2],
                  kSevenOne[3],
                  { "SL", "Ls", 0x200, CT::leftSurround, 0x05 },
                  { "SR", "Rs", 0x400, CT::rightSurround, 0x06 } };
            break;

        default:
            layout.set = juce::AudioChannelSet::create7point1point4();
            c.push_back ({ "TFL", "Ltf", 0x1000, CT::topFrontLeft, 0x22 });
            c.push_back ({ "TFR", "Rtf", 0x4000, CT::topFrontRight, 0x23 });
            c.push_back ({ "TBL", "Ltb", 0x8000, CT::topRearLeft, 0x1e });
            c.push_back ({ "TBR", "Rtb", 0x20000, CT::topRearRight, 0x1f });
            break;
    }

    return layout;
}

// Tries each kind with its own mask first, then with the side pair moved to the back bits. Six
// channels with 0x60f match 5.1 directly; with 0x3f they match it after the move, since 0x200 and
// 0x400 become 0x10 and 0x20. A mask that fits neither way gives nullopt.
std::optional<OutputLayout> OutputLayout::forChannelMask (std::uint32_t mask, int channels)
{
    const auto &backLeft = kSevenOne[4], &backRight = kSevenOne[5], &sideLeft = kSevenOne[6], &sideRight = kSevenOne[7];
    for (int kind = 0; kind < orvane::kNumLayoutKinds; ++kind)
    {
        auto layout = forKind (kind);
        if ((int) layout.wavChannels.size() != channels)
            continue;
        if (layout.channelMask() == mask)
            return layout;
        // A layout that already uses the back bits has no room for the side pair there; moving it
        // would give two channels the same bit.
        if ((layout.channelMask() & (backLeft.maskBit | backRight.maskBit)) != 0)
            continue;

        // WAV order follows the mask bits, and the back bits sort where the side bits did.
        for (auto& channel : layout.wavChannels)
            if (const auto* back = channel.maskBit == sideLeft.maskBit    ? &backLeft
                                   : channel.maskBit == sideRight.maskBit ? &backRight
                                                                          : nullptr)
            {
                // Only the WAV name and bit change. The speaker name and channel type stay, so
                // positionOf() and bufferChannels() still find the channel.
                channel.wavName = back->wavName;
                channel.maskBit = back->maskBit;
            }
        layout.backSurrounds = true;
        if (layout.channelMask() == mask)
            return layout;
    }
    return std::nullopt;
}

orvane::SpeakerPosition OutputLayout::positionOf (const WavChannel& channel) const
{
    return orvane::SpeakerPosition::of (layoutKind, orvane::SpeakerPosition::speakerNamed (channel.speaker),
                                        backSurrounds);
}

std::uint32_t OutputLayout::channelMask() const
{
    std::uint32_t mask = 0;
    for (const auto& channel : wavChannels)
        mask |= channel.maskBit;
    return mask;
}

// Entry i is the buffer index, in the JUCE set's order, of file channel i. The two orders differ:
// for 7.1 the result is 0, 1, 2, 3, 6, 7, 4, 5, as JUCE puts the side pair before the rear pair.
std::vector<int> OutputLayout::bufferChannels() const
{
    std::vector<int> result;
    for (const auto& channel : wavChannels)
        result.push_back (set.getChannelIndexForType (channel.type));
    return result;
}
} // namespace orvane::cli
