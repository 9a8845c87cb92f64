// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace orvane::cli
{
/** Writes text as it is and flushes at once, so lines from parallel renders and
    the progress bar come out in the order they were written. */
inline void print (const juce::String& text, std::FILE* stream = stdout)
{
    std::fputs (text.toRawUTF8(), stream);
    std::fflush (stream);
}

/** How messages name a file: its full path in single quotes. */
inline juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace orvane::cli
