// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/FactoryPresets.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Every preset sets the mode it was made for, so choosing one sounds the same from either mode.
TEST (FactoryPresets, EachSetsItsUpmixModeAndTheSpectralOnesNameIt)
{
    int spectral = 0;
    for (const auto& preset : orvane::kFactoryPresets)
    {
        orvane::SimpleGainAudioProcessor p;
        p.setJuceParam ("upmix_mode", 1.0f);
        p.setJuceParam ("weight-C", -40.0f);
        orvane::applyFactoryPreset (preset, p);
        EXPECT_EQ (orvane::findMatchingFactoryPreset (p), &preset) << preset.name;

        const bool named = juce::String (preset.name).startsWith ("Spectral ");
        EXPECT_EQ (p.getJuceParam ("upmix_mode"), named ? 1.0f : 0.0f) << preset.name;
        spectral += named ? 1 : 0;
    }
    EXPECT_EQ (spectral, 3);
    EXPECT_STREQ (orvane::kFactoryPresets[0].name, "5.1 Speakers") << "the matrix presets come first, as they were";
    for (const char* name : { "Spectral 5.1", "Spectral 7.1", "Spectral 7.1.4" })
        EXPECT_NE (orvane::findFactoryPreset (name), nullptr) << name;
}
} // namespace
