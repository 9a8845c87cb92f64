// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"
#include "loudness/MeterBank.h"
#include "output/ExtensibleWavWriter.h"
#include "output/OutputFile.h"
#include "output/OutputLayout.h"
#include "render/RenderReport.h"

#include "binaural/BinauralRenderer.h"
#include "binaural/TruePeakLimiter.h"

#include <atomic>
#include <optional>

namespace orvane::cli
{
/** The headphone preview written beside a bed: the bed's channels, in file order, through the
    binaural renderer into a stereo WAV of the bed's rate and length, measured as it goes. Like
    the bed, it is written to the side and put in place only by publish(). A matched preview
    (--binaural-level match) is rendered into a scratch file beside it first, then written at the
    gain that gives it the loudness of a reference signal, through a true-peak limiter. */
class BinauralPreview
{
public:
    /** The true peak a matched preview keeps to, in dBTP. */
    static constexpr double kMatchedTruePeakDbtp = -1.0;

    /** `referenceWeights` weigh the channels of the signal whose loudness a matched preview takes. */
    BinauralPreview (const BinauralOptions& options, const OutputLayout& layout, double sampleRate,
                     SampleFormat format, const std::vector<double>& referenceWeights);

    /** Loads the HRIR set, then opens the file; false with a one-line error() and nothing written. */
    bool open (juce::int64 expectedFrames);

    /** Adds frames of the bed, one pointer per file channel, and of the reference, one per weight. */
    bool write (const float* const* bed, int frames, const float* const* reference);

    /** Flushes the renderer's latency, writes a matched preview at its gain, finishes the header
        and closes the file. */
    bool complete (const std::atomic<bool>& cancelled);

    bool publish();

    RenderReport::Preview figures() const;
    const juce::String& error() const { return message; }

private:
    bool fail (const juce::String& why);
    bool writeEars (int frames);

    /** Measures and writes ears that are final. */
    bool emit (const float* const* ears, int frames);

    bool matched() const { return options.level == BinauralLevel::match; }

    /** Finds the matched preview's gain and ceiling by trial passes, then writes it. */
    bool writeMatched (const std::atomic<bool>& cancelled);

    /** The rendered preview read back at `gainDb` through a limiter at `ceilingDbtp`: measured by
        `trial`, or written if there is none. */
    bool matchedPass (double gainDb, double ceilingDbtp, loudness::MeterBank* trial,
                      const std::atomic<bool>& cancelled);

    BinauralOptions options;
    const OutputLayout& layout;
    double sampleRate;
    SampleFormat format;
    std::unique_ptr<OutputFile> file;
    std::unique_ptr<ExtensibleWavWriter> writer;
    orvane::BinauralRenderer renderer;
    loudness::MeterBank meter;
    std::vector<float> ears[2];

    // A matched preview's: the reference and the rendered preview measured, and the preview
    // kept until its gain is known.
    std::unique_ptr<loudness::MeterBank> referenceMeter, renderedMeter;
    std::unique_ptr<juce::TemporaryFile> rendered;
    std::unique_ptr<juce::FileOutputStream> renderedOut;
    juce::int64 renderedFrames = 0;
    std::vector<float> interleaved; // both ears, as the scratch file holds them
    orvane::TruePeakLimiter limiter;
    std::optional<double> matchGainDb;
    int latencyLeft = 0;
    juce::String message;
};
} // namespace orvane::cli
