// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace orvane::cli
{
/** Renders many inputs into one folder, several at a time, each exactly as a
    single render would: one failed file stops no other, and every failure is
    named at the end. */
class BatchRender
{
public:
    BatchRender (BatchOptions options, const std::atomic<bool>& cancelled);

    /** Where an input's render goes: its name with the layout in place of its
        extension, as a WAV ("song.flac" becomes "song.7.1.4.wav"). */
    static juce::File outputFor (const juce::File& input, const juce::File& outputDir, int layoutKind);

    /** Where --binaural puts an input's preview: "song.flac" becomes "song.binaural.wav". */
    static juce::File previewFor (const juce::File& input, const juce::File& outputDir);

    static constexpr const char* kReportExtension = ".json";
    static constexpr const char* kPageExtension = ".html";

    /** The report of an output, in `reportDir` ("song.7.1.4.json"), or its page ("song.7.1.4.html"). */
    static juce::File reportFor (const juce::File& output, const juce::File& reportDir,
                                 const char* extension = kReportExtension);

    /** Checks that the folders can be written, then renders every input; false
        if anything failed, with one line per failure in errors(). */
    bool run();

    const juce::StringArray& errors() const { return failures; }

    /** One line per warning of a render, about its input or its loudness, naming the input. */
    const juce::StringArray& warnings() const { return inputWarnings; }

private:
    bool checkFolder (const juce::File& folder, const juce::String& option);

    BatchOptions options;
    const std::atomic<bool>& cancelled;
    juce::StringArray failures, inputWarnings;
};
} // namespace orvane::cli
