#pragma once

#include "OutputLayout.h"
#include "RenderOptions.h"

#include <juce_core/juce_core.h>

#include <atomic>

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

private:
    bool fail (const juce::String& why);

    RenderOptions options;
    OutputLayout layout;
    const std::atomic<bool>& cancelled;
    juce::String message, summaryText, warningText;
};
} // namespace orvane::cli
