// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CommandLine.h"

namespace orvane::cli
{
/** The checks of a parsed command line that look at the file system, before
    anything is read: the preset must exist, no output or report may replace
    an input or another output, and no target may be one the renderer refuses. */
class PathChecks
{
public:
    /** False with a usage error in error(). */
    bool check (const CommandLine& commandLine);

    const juce::String& error() const { return message; }

    /** Whether a render or a preview writes to standard output, by '-' or by a path; after check(). */
    bool standardOutputTaken() const { return standardOutputIsTaken; }

private:
    bool checkPreset (const juce::String& preset);
    bool checkRender (const RenderOptions& options);
    bool checkBatch (const BatchOptions& options);
    bool checkTarget (const juce::String& argument);
    bool fail (const juce::String& why);

    juce::String message;
    bool standardOutputIsTaken = false;
};
} // namespace orvane::cli
