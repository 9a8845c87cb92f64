// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"
#include "output/OutputLayout.h"
#include "render/SignalReport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace orvane::cli
{
/** What a finished render tells: the JSON of --report and the summary printed
    after it, from the render's figures and the signal it measured. */
class RenderReport
{
public:
    /** The figures of one finished render. */
    struct Details
    {
        juce::String inputName, outputName; // a path, or "-"
        int inputChannels = 0;
        double sampleRate = 0.0;
        juce::int64 frames = 0, nonFiniteInputSamples = 0, clippedSamples = 0;
        SampleFormat format = SampleFormat::int24;
        int blockSize = 0;
        juce::String preset; // its description; empty: none
    };

    RenderReport (Details details, const OutputLayout& layout, const SignalReport& signal);

    /** The report file's text, with the parameter values `processor` rendered with. */
    juce::String json (juce::AudioProcessor& processor) const;

    /** The text printed after the render. */
    juce::String summary() const;

    /** A one-line warning about the input, or empty. */
    juce::String inputWarning() const;

private:
    Details details;
    const OutputLayout& layout;
    const SignalReport& signal;
};
} // namespace orvane::cli
