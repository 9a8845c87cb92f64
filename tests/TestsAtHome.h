// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

/** Runs every test with JUCE initialised (components, fonts and the message manager need it
    for the whole run) and HOME at `home`, a folder of the run's own, removed afterwards. */
inline int runTestsAtHome (const juce::File& home, int argc, char** argv)
{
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
