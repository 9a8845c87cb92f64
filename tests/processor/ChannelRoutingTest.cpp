// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Checks which bus layouts the processor accepts, which number it gives a speaker set, and which
// buffer channel a speaker is sent to. layoutOf() builds the layouts passed in, while
// routedChannels() takes a fresh processor through construction, setBusesLayout() and
// updateRouting() and copies out its speaker table. In that table the index is a speaker and the
// value an output channel, with -1 for none. fiveOneSide() supplies 5.1 spelled with side
// surrounds, which JUCE holds to be a different set from create5point1(). The last test forces
// layouts that would be refused, to see what the table falls back to.
Set fiveOneSide()
{
    return Set::channelSetWithChannels (
        { Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundSide, Set::rightSurroundSide });
}

// One bus each way, to match the processor's own bus count: JUCE refuses a layout with a different
// number of buses before isBusesLayoutSupported() is asked.
juce::AudioProcessor::BusesLayout layoutOf (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

TEST (ChannelRouting, AcceptsStereoIntoTheFourSurroundLayouts)
{
    orvane::SimpleGainAudioProcessor p;
    const std::pair<Set, bool> outputs[] = {
        { Set::create7point1point4(), true },
        { Set::create7point1point2(), true },
        { Set::create7point1(), true },
        { Set::create5point1(), true },
        { fiveOneSide(), true },
        { Set::stereo(), false },
        { Set::mono(), false },
        { Set::quadraphonic(), false },
        { Set::create5point0(), false },
        { Set::create6point1(), false },
        { Set::create7point0(), false },
        { Set::create9point1point6(), false },
    };

    for (const auto& [out, accepted] : outputs)
        EXPECT_EQ (p.checkBusesLayoutSupported (layoutOf (Set::stereo(), out)), accepted) << out.getDescription();
}

TEST (ChannelRouting, AcceptsAnInputEqualToTheOutputOnly)
{
    orvane::SimpleGainAudioProcessor p;
    EXPECT_TRUE (p.checkBusesLayoutSupported (layoutOf (Set::create7point1point4(), Set::create7point1point4())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (Set::create7point1point4(), Set::create5point1())));
    // Mono is neither stereo nor equal to the output, so a supported output does not help.
    EXPECT_FALSE (p.checkBusesLayoutSupported (layoutOf (Set::mono(), Set::create5point1())));
}

TEST (ChannelRouting, ClassifiesLayouts)
{
    EXPECT_EQ (orvane::SimpleGainAudioProcessor::layoutFor (Set::create7point1point4()), 0);
    EXPECT_EQ (orvane::SimpleGainAudioProcessor::layoutFor (Set::create7point1point2()), 1);
    EXPECT_EQ (orvane::SimpleGainAudioProcessor::layoutFor (Set::create7point1()), 2);
    EXPECT_EQ (orvane::SimpleGainAudioProcessor::layoutFor (Set::create5point1()), 3);
    // Both spellings of 5.1 share number 3, so code that switches on the number treats them alike.
    EXPECT_EQ (orvane::SimpleGainAudioProcessor::layoutFor (fiveOneSide()), 3);
    // A set outside the four kinds gives an empty optional, not a number, so callers must test it
    // before use.
    EXPECT_FALSE (orvane::SimpleGainAudioProcessor::layoutFor (Set::create7point1point6()).has_value());
    EXPECT_FALSE (orvane::SimpleGainAudioProcessor::layoutFor (Set::stereo()).has_value());
}

struct RoutingRow
{
    const char* name;
    Set output;
    int kind;
    std::array<int, 12> channels;
};

std::vector<int> routedChannels (const Set& in, const Set& out, bool vst3)
{
    // JUCE hands this type to the next processor constructed on the thread, so it has to be set
    // before p exists.
    juce::AudioProcessor::setTypeOfNextNewPlugin (vst3 ? juce::AudioProcessor::wrapperType_VST3
                                                       : juce::AudioProcessor::wrapperType_Undefined);
    orvane::SimpleGainAudioProcessor p;
    // Put back at once, or a processor built by a later test would also take itself for a VST3.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and
    // cannot be used in a function that returns a vector.
    EXPECT_TRUE (p.setBusesLayout (layoutOf (in, out)));
    p.updateRouting();
    return { std::begin (p.routing().speakerChannel), std::end (p.routing().speakerChannel) };
}

TEST (ChannelRouting, SpeakersLandOnTheFrameworkChannelOrder)
{
    // JUCE orders channels by its own channel type numbers, not by the order in which a set is
    // written. In 7.1.4 the rear surrounds come after the four top channels, so entries 6 and 7
    // hold 10 and 11 and the tops take 6 to 9. In 7.1.2 the rears stay at 6 and 7.
    const RoutingRow rows[] = {
        { "7.1.4", Set::create7point1point4(), 0, { 0, 1, 2, 3, 4, 5, 10, 11, 6, 7, 8, 9 } },
        { "7.1.2", Set::create7point1point2(), 1, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1 } },
        { "7.1", Set::create7point1(), 2, { 0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1 } },
        { "5.1", Set::create5point1(), 3, { 0, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1 } },
        { "5.1 side", fiveOneSide(), 3, { 0, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1 } },
    };

    for (const auto& row : rows)
    {
        const auto channels = routedChannels (Set::stereo(), row.output, false);
        EXPECT_EQ (channels, std::vector<int> (row.channels.begin(), row.channels.end())) << row.name;
    }
}

// Under VST3 the side and rear pairs trade channels. In 7.1 the sides move from 4 and 5 to 6 and
// 7; in 7.1.4 they move to 10 and 11, where the rears were. 5.1 has one surround pair and nothing
// to trade, so it stays on 4 and 5.
TEST (ChannelRouting, Vst3SwapsSideAndRearSurroundsExceptOnFiveOne)
{
    const auto sevenOne = routedChannels (Set::stereo(), Set::create7point1(), true);
    EXPECT_EQ (sevenOne[orvane::Ls], 6);
    EXPECT_EQ (sevenOne[orvane::Rs], 7);
    EXPECT_EQ (sevenOne[orvane::Lrs], 4);
    EXPECT_EQ (sevenOne[orvane::Rrs], 5);

    const auto atmos = routedChannels (Set::stereo(), Set::create7point1point4(), true);
    EXPECT_EQ (atmos[orvane::Ls], 10);
    EXPECT_EQ (atmos[orvane::Lrs], 4);

    const auto fiveOne = routedChannels (Set::stereo(), Set::create5point1(), true);
    EXPECT_EQ (fiveOne[orvane::Ls], 4);
    EXPECT_EQ (fiveOne[orvane::Rs], 5);
}

TEST (ChannelRouting, InputChannelsAndDegradedOutputs)
{
    orvane::SimpleGainAudioProcessor p;
    ASSERT_TRUE (p.setBusesLayout (layoutOf (Set::create7point1point4(), Set::create7point1point4())));
    p.updateRouting();
    EXPECT_EQ (p.routing().inputLeftChannel, 0);
    EXPECT_EQ (p.routing().inputRightChannel, 1);
    EXPECT_EQ (p.routing().routedInputCount, 12);
    EXPECT_EQ (p.routing().routedOutputCount, 12);
}

// A host that ignores the refusal and forces a layout anyway.
struct ForcedLayoutProcessor : orvane::SimpleGainAudioProcessor
{
    // setBusesLayout() asks this through JUCE's layout check, so returning true lets the layouts
    // below through.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};

TEST (ChannelRouting, ForcedLayoutsDegradeInsteadOfFailing)
{
    ForcedLayoutProcessor p;
    ASSERT_TRUE (p.setBusesLayout (layoutOf (Set::mono(), Set::stereo())));
    p.updateRouting();
    EXPECT_EQ (p.routing().inputLeftChannel, 0);
    // With a single input channel both sides read channel 0, so mono feeds left and right alike.
    EXPECT_EQ (p.routing().inputRightChannel, 0);
    const std::vector<int> stereoOnly { 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
    EXPECT_EQ (std::vector<int> (std::begin (p.routing().speakerChannel), std::end (p.routing().speakerChannel)),
               stereoOnly);

    ASSERT_TRUE (p.setBusesLayout (layoutOf (Set::stereo(), Set::quadraphonic())));
    p.updateRouting();
    // Four channels are not treated like stereo: even the front pair, which quadraphonic does
    // contain, gets no channel.
    for (int channel : p.routing().speakerChannel)
        EXPECT_EQ (channel, -1);

    ASSERT_TRUE (p.setBusesLayout (layoutOf (Set::stereo(), Set::create7point0())));
    p.updateRouting();
    EXPECT_EQ (p.routing().speakerChannel[orvane::C], 2) << "an unknown wide layout still serves its standard channels";
    // 7.0 has no LFE, so that entry stays -1 while the centre is still found at channel 2.
    EXPECT_EQ (p.routing().speakerChannel[orvane::LFE], -1);
}
} // namespace
