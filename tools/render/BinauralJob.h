// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"
#include "output/OutputLayout.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

namespace orvane::cli
{
/** `binaural BED PREVIEW`: the headphone preview of a bed already rendered, ours or another
    tool's, its layout read from the file's WAVE_FORMAT_EXTENSIBLE channel mask. */
class BinauralJob
{
public:
    BinauralJob (RenderOptions options, const std::atomic<bool>& cancelled);

    /** False with a one-line error() on any failure; PREVIEW is then left as it was. */
    bool run();

    const juce::String& error() const { return message; }
    const juce::String& summary() const { return summaryText; }
    const juce::StringArray& warnings() const { return warningLines; }

    /** The layout whose channel mask a WAV file has, or none: it has no mask, or one no layout has. */
    static std::optional<OutputLayout> layoutOfFile (const juce::File& file, juce::String& why);

private:
    bool fail (const juce::String& why);

    RenderOptions options;
    const std::atomic<bool>& cancelled;
    juce::String message, summaryText;
    juce::StringArray warningLines;
};
} // namespace orvane::cli
