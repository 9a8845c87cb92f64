#pragma once

#include <juce_core/juce_core.h>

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

/** Everything a render needs, as the command line gave it. */
struct RenderOptions
{
    juce::File input, output, report;
    bool inputIsStdin = false, outputIsStdout = false;   // "-" on the command line
    int layoutKind = 0;                            // orvane::LayoutKind
    juce::String preset;                           // factory name or file path; empty: none
    std::vector<ParameterAssignment> assignments;  // applied after the preset, in order
    int blockSize = 512;
    SampleFormat format = SampleFormat::int24;
    bool quiet = false;
};

/** What `demo` writes. */
struct DemoOptions
{
    juce::File output;
    double seconds = 20.0;
    double sampleRate = 48000.0;
};
} // namespace orvane::cli
