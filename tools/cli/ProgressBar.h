// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace orvane::cli
{
/** A one-line progress bar on stderr, drawn only when stderr is a terminal,
    so logs and pipes never collect carriage-return noise. */
class ProgressBar
{
public:
    /** What follows the percentage, for the amount done so far. */
    using Caption = std::function<juce::String (juce::int64 done)>;

    /** A bar over the frames of one file, captioned in seconds. */
    ProgressBar (juce::int64 totalFrames, double sampleRate, bool wanted);

    ProgressBar (juce::int64 total, Caption caption, bool wanted);

    void update (juce::int64 done);

    /** Clears the line so the summary starts on a clean one. */
    void finish();

    /** Whether it draws at all. */
    bool isShown() const { return enabled; }

private:
    void draw (juce::int64 done);

    juce::int64 total;
    Caption caption;
    bool enabled;
    int lastPercent = -1;
};
} // namespace orvane::cli
