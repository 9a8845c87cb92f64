// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestsAtHome.h"

// Every run gets a HOME of its own: an editor creates its preset folder there, never in the user's.
int main (int argc, char** argv)
{
    const auto home =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvane-test-home", {});
    home.createDirectory();
    return runTestsAtHome (home, argc, argv);
}
