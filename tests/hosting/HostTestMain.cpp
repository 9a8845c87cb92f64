// SPDX-License-Identifier: GPL-3.0-or-later
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// JUCE's LV2 host also loads every bundle under ~/.lv2, where an installed copy of
// the plug-in would shadow the one in the build tree. An empty home rules that out.
int main (int argc, char** argv)
{
    const auto base = juce::SystemStats::getEnvironmentVariable (
        "ORVANE_TEST_OUTPUT", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    const auto home = juce::File (base).getChildFile ("host-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
