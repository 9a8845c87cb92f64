#pragma once

#include <juce_core/juce_core.h>

/** Where tests leave pictures for review: ORVANE_TEST_OUTPUT (set by ctest), else the temp folder. */
inline juce::File testOutputFolder()
{
    const auto env = juce::SystemStats::getEnvironmentVariable ("ORVANE_TEST_OUTPUT", {});
    const auto folder = env.isNotEmpty() ? juce::File (env) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    folder.createDirectory();
    return folder;
}
