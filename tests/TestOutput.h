// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where tests leave pictures for review: ORVANE_TEST_OUTPUT (set by ctest), else the temp folder. */
inline juce::File testOutputFolder()
{
    const auto env = juce::SystemStats::getEnvironmentVariable ("ORVANE_TEST_OUTPUT", {});
    const auto folder =
        env.isNotEmpty() ? juce::File (env) : juce::File::getSpecialLocation (juce::File::tempDirectory);
    folder.createDirectory();
    return folder;
}

/** Writes `image` as a PNG named `name` into the review folder, replacing an older one. */
inline bool writeTestPicture (const juce::Image& image, const juce::String& name)
{
    const auto file = testOutputFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}
