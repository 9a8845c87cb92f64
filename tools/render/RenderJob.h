// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"
#include "output/OutputLayout.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace orvane::cli
{
/** One render of a file through the plug-in's processor, driven the way a
    host drives it: created by the plug-in entry point, given its layout
    through the bus API, its preset and parameters through the parameter tree,
    then prepared and fed block by block. */
class RenderJob
{
public:
    RenderJob (RenderOptions options, const std::atomic<bool>& cancelled);

    /** Renders; false with a one-line message in error() on any failure,
        in which case neither OUTPUT nor the report file was touched. */
    bool run();

    const juce::String& error() const { return message; }

    /** The text printed after a successful render. */
    const juce::String& summary() const { return summaryText; }

    /** A one-line warning about the input for stderr, or empty. */
    const juce::String& warning() const { return warningText; }

    /** Samples that a 16- or 24-bit output clipped; known after a successful run(). */
    juce::int64 clippedSamples() const { return clipped; }

    /** Called by run() after every block, with the frames done and the frames the input
        declares (-1 when it does not say, as a stream may not). */
    std::function<void (juce::int64 framesDone, juce::int64 totalFrames)> onProgress;

private:
    bool fail (const juce::String& why);

    RenderOptions options;
    OutputLayout layout;
    const std::atomic<bool>& cancelled;
    juce::String message, summaryText, warningText;
    juce::int64 clipped = 0;
};
} // namespace orvane::cli
