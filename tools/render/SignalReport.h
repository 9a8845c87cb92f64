// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loudness/MeterBank.h"
#include "output/OutputLayout.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace orvane::cli
{
/** Measures a render as it runs: peak and RMS of every input and output
    channel, and the output folded back to stereo (ITU-R BS.775: centre and
    surrounds at -3 dB, LFE left out, heights into their side at -3 dB)
    against the input, as level difference and correlation per side; and the
    loudness of the input, the output and the fold-down. */
class SignalReport
{
public:
    SignalReport (const OutputLayout& layout, int inputChannels, double sampleRate);

    /** One block: the stereo signal the processor was fed and the file channels it produced. */
    void add (const float* inputLeft, const float* inputRight, const float* const* outputs, int numSamples);

    /** "inputChannels", "outputChannels", "foldDown" and "loudnessOverTime" members for the
        report, and a "loudness" member in each of its "input", "output" and "foldDown" objects. */
    void addToJson (juce::DynamicObject& report) const;

    /** The same figures as lines of text. */
    juce::String summaryText() const;

    /** Peak of the loudest output channel, in dBFS; -inf for silence. */
    double outputPeakDb() const;

    /** The figures of the input, the output and the fold-down. Samples out of the meter's range
        (not finite, or beyond +-MeterBank::kLargestSample) are measured as 0 in every figure,
        levels and fold-down included, and counted in `outOfRangeSamples`. */
    using Loudness = loudness::MeterBank::Figures;
    Loudness inputLoudness() const { return meters.figures (kInputMeter); }
    Loudness outputLoudness() const { return meters.figures (kOutputMeter); }
    Loudness foldDownLoudness() const { return meters.figures (kFoldMeter); }

private:
    struct Level
    {
        juce::String name, wavName;
        int meterChannel; // where the meters hold its peak and sum of squares
    };

    struct Side
    {
        const char* name;
        double folded, input, cross; // sums of squares and of the product
    };

    // The meters in the bank, whose blocks hold the input, the output and the fold-down in turn.
    static constexpr int kInputMeter = 0, kOutputMeter = 1, kFoldMeter = 2;

    juce::var levelJson (const Level& level) const;
    /** The meters' series every 100 ms, the true peaks' times and the ranges' ends. */
    juce::var overTimeJson() const;
    static juce::var sideJson (const Side& side);
    std::array<Side, 2> sides() const;

    std::vector<Level> inputs, outputs;
    /** One side of the fold-down: the output channels it takes, and the current block of it. */
    struct FoldSide
    {
        std::vector<int> outputs;
        std::vector<float> gains;
        std::vector<const float*> sources;
        std::vector<float> samples;
        double cross = 0.0; // the sum of its product with its input side
    };
    FoldSide foldLeft, foldRight;
    loudness::MeterBank meters; // its sample peaks and sums of squares are the levels' too
    std::vector<const float*> meterChannels;
    juce::int64 frames = 0;
};
} // namespace orvane::cli
