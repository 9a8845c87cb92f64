// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"
#include "output/OutputLayout.h"
#include "render/SignalReport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace orvane::cli
{
/** What a finished render tells: the JSON of --report and the summary printed
    after it, from the render's figures and the signal it measured. */
class RenderReport
{
public:
    /** What --match-loudness or --target-lufs asked for, and the out_gain offset that meets it. */
    struct LoudnessGoal
    {
        bool matchInput = false;
        double targetLufs = 0.0;
        double measuredLufs = 0.0; // the output at the settings given, before the offset
        double outGainOffsetDb = 0.0; // on top of the preset and --set
        bool clamped = false; // out_gain's range kept the offset short of the target
    };

    /** The headphone preview written beside the bed, as measured. */
    struct Preview
    {
        juce::String fileName;
        std::optional<double> integratedLufs, truePeakDbtp;
        juce::int64 clippedSamples = 0; // by a 16- or 24-bit preview, counted as the bed's are
        std::optional<double> matchGainDb; // the gain that matched it to the input's loudness, if it was

        /** Its summary line. */
        juce::String summary() const;

        /** A warning when it clipped or its true peak is above 0 dBTP; empty otherwise. */
        juce::String warning() const;
    };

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
        juce::String presetLayout; // the layout a factory preset is made for; empty: none
        bool measured = false; // whether the signal was measured at all
        double outGainDb = 0.0; // the out_gain rendered with
        double truePeakMaxDbtp = 0.0; // --true-peak-max
        std::optional<LoudnessGoal> loudnessGoal;
        juce::String upmixMode; // the choice's name: "Matrix" or "Spectral"
        int compensatedLatency = 0; // samples of the processor's latency taken out of the output
        std::optional<Preview> preview; // --binaural
    };

    RenderReport (Details details, const OutputLayout& layout, const SignalReport& signal);

    /** The report, with the parameter values `processor` rendered with: what the JSON file
        and the web page both show. */
    juce::var document (juce::AudioProcessor& processor) const;

    /** The report file's text. */
    static juce::String json (const juce::var& document);

    /** The text printed after the render. */
    juce::String summary() const;

    /** One-line warnings: about the input, a loudness goal out_gain could not reach, and,
        with a loudness goal, a true peak above the ceiling. */
    juce::StringArray warnings() const;

private:
    /** The output's true peak in dBTP, if it was measured and is above the ceiling. */
    std::optional<double> truePeakAboveMax() const;

    /** Whether the preset is made for a layout other than the one rendered. */
    bool presetLayoutDiffers() const;

    /** The out_gain that keeps the output's true peak at the ceiling. */
    double outGainForCeiling (double truePeakDbtp) const;

    Details details;
    const OutputLayout& layout;
    const SignalReport& signal;
};
} // namespace orvane::cli
