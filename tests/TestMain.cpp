#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Components, fonts and the message manager need JUCE initialised for the whole run.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
