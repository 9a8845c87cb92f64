// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane::cli
{
/** Decides how a file the renderer writes reaches its destination, the way
    sox and ffmpeg users expect: "-" is standard output; a FIFO or a character
    device (/dev/null) is written in place, as a stream; anything else is a
    regular file, replaced whole, through symbolic links at the file they
    point to. Sockets and block devices are refused. */
struct OutputTarget
{
    enum class Kind
    {
        standardOutput,
        inPlace,
        replaced,
        refused
    };

    Kind kind = Kind::replaced;
    juce::File file; // the file written: symbolic links followed
    juce::String refusal; // why, when refused

    /** The target for a command-line argument ("-" or a path relative to the working folder). */
    static OutputTarget forArgument (const juce::String& argument);

    /** Follows symbolic links to the file that would be written, even one that does not exist yet. */
    static juce::File followLinks (const juce::File& file);
};
} // namespace orvane::cli
