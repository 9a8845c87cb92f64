// SPDX-License-Identifier: GPL-3.0-or-later
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Components, fonts and the message manager need JUCE initialised for the whole run.
// Every run gets a HOME of its own: an editor creates its preset folder there, never in the user's.
int main (int argc, char** argv)
{
    const auto home =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvane-test-home", {});
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
