// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"
#include "output/OutputLayout.h"
#include "render/RenderReport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace orvane::cli
{
class InputAudio;
class PresetSource;
class ProgressBar;

/** One render of a file through the plug-in's processor, driven the way a
    host drives it: created by the plug-in entry point, given its layout
    through the bus API, its preset and parameters through the parameter tree,
    then prepared and fed block by block. A loudness goal takes two passes:
    one that measures, and one that renders with out_gain moved by the difference. */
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

    /** One-line warnings for stderr, about the input or the output's loudness. */
    const juce::StringArray& warnings() const { return warningLines; }

    /** Samples that a 16- or 24-bit output clipped; known after a successful run(). */
    juce::int64 clippedSamples() const { return clipped; }

    /** Called by run() after every block, with the frames done and the frames the input
        declares (-1 when it does not say, as a stream may not), counted over every pass. */
    std::function<void (juce::int64 framesDone, juce::int64 totalFrames)> onProgress;

private:
    /** Everything one pass through the processor needs. */
    struct Pass
    {
        std::unique_ptr<InputAudio> input;
        std::unique_ptr<juce::AudioProcessor> processor;
    };

    /** Opens INPUT and makes a processor with the layout, the preset, the --set values and
        `outGainOffsetDb` added to out_gain; false with error() on failure. */
    bool startPass (Pass& pass, const PresetSource* preset, double outGainOffsetDb);

    /** Feeds the whole input through the processor, giving each block to `block` (input
        channels, file channels, frames); false on failure or when `block` returns false. */
    bool runPass (Pass& pass, ProgressBar& progress, juce::int64 progressOffset,
                  const std::function<bool (const float* const*, const float* const*, int)>& block);

    /** Runs a started pass to measure the output at the settings given, and works out the
        out_gain offset that meets the loudness goal; false with error() on failure. */
    bool planLoudness (Pass& pass, ProgressBar& progress, RenderReport::LoudnessGoal& goal);

    bool fail (const juce::String& why);

    RenderOptions options;
    OutputLayout layout;
    const std::atomic<bool>& cancelled;
    juce::String message, summaryText;
    juce::StringArray warningLines;
    juce::int64 clipped = 0;
    int passCount = 1; // through the processor: two with a loudness goal
};
} // namespace orvane::cli
