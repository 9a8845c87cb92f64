// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"
#include "loudness/MeterBank.h"
#include "output/ExtensibleWavWriter.h"
#include "output/OutputFile.h"
#include "output/OutputLayout.h"
#include "render/RenderReport.h"

#include "binaural/BinauralRenderer.h"

#include <optional>

namespace orvane::cli
{
/** The headphone preview written beside a bed: the bed's channels, in file order, through the
    binaural renderer into a stereo WAV of the bed's rate and length, measured as it goes. Like
    the bed, it is written to the side and put in place only by publish(). */
class BinauralPreview
{
public:
    BinauralPreview (const BinauralOptions& options, const OutputLayout& layout, double sampleRate,
                     SampleFormat format);

    /** Loads the HRIR set, then opens the file; false with a one-line error() and nothing written. */
    bool open (juce::int64 expectedFrames);

    /** Adds frames of the bed, one pointer per file channel. */
    bool write (const float* const* bed, int frames);

    /** Flushes the renderer's latency, finishes the header and closes the file. */
    bool complete();

    bool publish();

    RenderReport::Preview figures() const;
    const juce::String& error() const { return message; }

private:
    bool fail (const juce::String& why);
    bool writeEars (int frames);

    BinauralOptions options;
    const OutputLayout& layout;
    double sampleRate;
    SampleFormat format;
    std::unique_ptr<OutputFile> file;
    std::unique_ptr<ExtensibleWavWriter> writer;
    orvane::BinauralRenderer renderer;
    loudness::MeterBank meter;
    std::vector<float> ears[2];
    int latencyLeft = 0;
    juce::String message;
};
} // namespace orvane::cli
