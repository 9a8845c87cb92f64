// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace orvane::cli
{
/** Sample format of the rendered file. */
enum class SampleFormat
{
    int16,
    int24,
    float32
};

/** One `--set ID=VALUE`, already checked against the parameter table. */
struct ParameterAssignment
{
    juce::String id;
    float value = 0.0f;
};

/** How loud the headphone preview is: by the HRIR set's level rule, or at the input's loudness. */
enum class BinauralLevel
{
    rule,
    match
};

/** The headphone preview of a bed: --binaural and the options that shape it. */
struct BinauralOptions
{
    bool wanted = false; // --binaural
    juce::File preview; // where it goes; in a batch, beside each bed
    juce::String sofa; // --sofa; empty: the default set
    bool equalise = true; // --hrtf-eq none turns it off
    double lfeGainDb = 0.0; // --lfe-gain, on top of the LFE's -3 dB
    BinauralLevel level = BinauralLevel::rule; // --binaural-level
};

/** Everything a render needs, as the command line gave it. */
struct RenderOptions
{
    juce::File input, output, report;
    juce::File page; // --report-html: the report as a web page; none if empty
    bool inputIsStdin = false, outputIsStdout = false, reportIsStdout = false; // "-" on the command line
    int layoutKind = 0; // orvane::LayoutKind
    juce::String preset; // factory name or file path; empty: none
    std::vector<ParameterAssignment> assignments; // applied after the preset, in order
    int blockSize = 512;
    SampleFormat format = SampleFormat::int24;
    bool quiet = false;
    bool adm = false; // chna and axml chunks that describe the file as an ADM bed
    bool matchLoudness = false; // the output as loud as the input
    std::optional<double> targetLufs; // the output's integrated loudness
    double truePeakMaxDbtp = -1.0; // the ceiling a true-peak warning is given above
    BinauralOptions binaural;

    bool hasLoudnessGoal() const { return matchLoudness || targetLufs.has_value(); }
};

/** `render INPUT... --output-dir DIR`: one render per input, several at a time. */
struct BatchOptions
{
    RenderOptions settings; // shared by every render; its input, output and report are unused
    std::vector<juce::File> inputs;
    juce::File outputDir;
    juce::File reportDir; // one report per output goes here; none if empty
    int jobs = 0; // renders at a time; 0: one per core
};

/** What `demo` writes. */
struct DemoOptions
{
    juce::File output;
    double seconds = 20.0;
    double sampleRate = 48000.0;
};
} // namespace orvane::cli
