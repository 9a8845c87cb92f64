// SPDX-License-Identifier: GPL-3.0-or-later
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row for each parameter in host order, so the row number is the parameter's index. Numbers
// are in the parameter's own units, not the 0 to 1 a host automates.
struct Expected
{
    const char* group;
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;
    const char* label;
};

// Written out again on purpose: this is the contract with hosts and saved projects.
const Expected kExpected[] = {
    { "Global", "ui_spread", "Divergence", -90, 90, 0, "" },
    { "Global", "ui_tilt", "Tilt", -1, 1, 0, "" },
    { "Global", "keep_LR", "Keep L/R", 0, 1, 1, "" },
    { "Front", "Correl-LR", "L/R Correlation", 0, 1, 0.5f, "" },
    { "Front", "weight-LR", "L/R Weight", -70, 0, 0, "dB" },
    { "Front", "weight-C", "Center Weight", -70, 0, -8, "dB" },
    { "Surround", "Correl-LsRs", "Ls/Rs Correlation", 0, 1, 0.75f, "" },
    { "Surround", "weight-LsRs", "Ls/Rs Weight", -70, 0, -3, "dB" },
    { "Surround", "Correl-LrsRrs", "Lrs/Rrs Correlation", 0, 1, 164.0f / 180.0f, "" },
    { "Surround", "weight-LrsRrs", "Lrs/Rrs Weight", -70, 0, -70, "dB" },
    { "Height", "height_level", "Height Level", -70, 0, -25, "dB" },
    { "Height", "ambiance", "Ambiance", 0, 1, 0.5f, "" },
    { "Height", "Correl-LtfRtf", "Ltf/Rtf Correlation", 0, 1, 0.25f, "" },
    { "Height", "weight-LtfRtf", "Ltf/Rtf Weight", -70, 0, -70, "dB" },
    { "Height", "Correl-LtbRtb", "Ltb/Rtb Correlation", 0, 1, 0.75f, "" },
    { "Height", "weight-LtbRtb", "Ltb/Rtb Weight", -70, 0, -70, "dB" },
    { "LFE", "lfe_freq", "Cutoff", 40, 140, 80, "Hz" },
    { "LFE", "lfe_gain", "Gain", -70, 10, -10, "dB" },
    { "LFE", "lfe_mode", "Mode", 0, 2, 0, "" },
    { "Output", "out_gain", "Output", -24, 6, 0, "dB" },
};

TEST (Parameters, HostSeesTheTableInOrder)
{
    orvane::SimpleGainAudioProcessor p;
    const auto& params = p.getParameters();
    // Twenty rows of the table plus upmix_mode. The test stops here on any other count, before the
    // fixed indices 18 and 20 are used.
    ASSERT_EQ (params.size(), 21);

    for (int i = 0; i < (int) std::size (kExpected); ++i)
    {
        const auto& e = kExpected[i];
        // The processor hands out base class pointers; the ID, the range and the conversion from 0
        // to 1 need the ranged type.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr) << e.id;
        EXPECT_EQ (param->getParameterID(), e.id);
        // The argument is the greatest length allowed, and 100 is ample to get the names uncut.
        EXPECT_EQ (param->getName (100), e.name);
        EXPECT_EQ (param->getLabel(), e.label);
        EXPECT_EQ (param->getNormalisableRange().start, e.minimum) << e.id;
        EXPECT_EQ (param->getNormalisableRange().end, e.maximum) << e.id;
        // A skew of 1 keeps the mapping linear: 0.5 on Output is -24 + 0.5 * 30 = -9 dB. Another
        // skew would move the automation in saved projects although both ends stayed the same.
        EXPECT_EQ (param->getNormalisableRange().skew, 1.0f) << e.id;
        // getValue is normalised, so it is converted back first: Output's default of 0 dB is held
        // as 24 / 30 = 0.8. The round trip may round, hence the tolerant comparison.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValue()), e.defaultValue) << e.id;
        EXPECT_TRUE (param->isAutomatable());

        // The list starts with the outermost group below the root. For a parameter outside any
        // group it is empty and getFirst gives null, which the next check catches.
        auto* group = p.getParameterTree().getGroupsForParameter (param).getFirst();
        ASSERT_NE (group, nullptr);
        EXPECT_EQ (group->getName(), e.group) << e.id;
        EXPECT_EQ (group->getSeparator(), "|");
    }

    // The LFE mode is a choice that names its values, as the editor's box does.
    auto* lfeMode = dynamic_cast<juce::AudioParameterChoice*> (params[18]);
    ASSERT_NE (lfeMode, nullptr);
    // The order matters as much as the words, because the value of a choice is its index: 0 is
    // "Reduced + Sub" and 2 is "Full + Sub".
    EXPECT_EQ (lfeMode->choices, juce::StringArray ({ "Reduced + Sub", "Full No Sub", "Full + Sub" }));

    // After the twenty, so that their indices stay as hosts know them.
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (params[20]);
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->getParameterID(), "upmix_mode");
    EXPECT_EQ (mode->getName (100), "Upmix Mode");
    EXPECT_EQ (mode->choices, juce::StringArray ({ "Matrix", "Spectral" }));
    EXPECT_EQ (mode->getIndex(), 0);
    EXPECT_FALSE (mode->isAutomatable()) << "switching changes the latency";
    EXPECT_EQ (p.getParameterTree().getGroupsForParameter (mode).getFirst()->getName(), "Upmix");

    // Passing false counts top-level groups alone: the six named in the table and "Upmix".
    EXPECT_EQ (p.getParameterTree().getSubgroups (false).size(), 7);
}

TEST (Parameters, SwitchesTakeOnlyWholeValues)
{
    orvane::SimpleGainAudioProcessor p;
    p.setJuceParam ("keep_LR", 0.0f);
    // Set to 0 first because the default is already 1, and the check would otherwise pass even if
    // this write were ignored. 0.7 rounds up to 1.
    p.setJuceParam ("keep_LR", 0.7f);
    EXPECT_EQ (p.getJuceParam ("keep_LR"), 1.0f);
    // Rounds to the nearest index, so 1.4 becomes 1.
    p.setJuceParam ("lfe_mode", 1.4f);
    EXPECT_EQ (p.getJuceParam ("lfe_mode"), 1.0f);
}

TEST (Parameters, FixedProperties)
{
    orvane::SimpleGainAudioProcessor p;
    EXPECT_EQ (p.getName(), "Orvane Upmix");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // The one program's name is given for every index, including a negative one and one past the
    // end.
    for (int index : { -5, 0, 3 })
        EXPECT_EQ (p.getProgramName (index), "Orvane Upmix");

    // With a single fixed program, selecting another and renaming it both have no effect.
    p.setCurrentProgram (2);
    p.changeProgramName (0, "Other");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Orvane Upmix");

    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    // Without a layout being set, the processor comes up as stereo in and the twelve channels of
    // 7.1.4 out.
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getMainBusNumOutputChannels(), 12);
}
} // namespace
