// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestsAtHome.h"

#include <unistd.h>

// Every run gets a HOME of its own: an editor creates its preset folder there, never in the user's.
// Named after the process, under the test output folder: ctest runs tests side by side, and one
// run's home, removed when it ends, must be no other's.
int main (int argc, char** argv)
{
    const auto base = juce::SystemStats::getEnvironmentVariable (
        "ORVANE_TEST_OUTPUT", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    const auto home = juce::File (base).getChildFile ("test-home-" + juce::String ((int) ::getpid()));
    home.deleteRecursively();
    home.createDirectory();
    return runTestsAtHome (home, argc, argv);
}
