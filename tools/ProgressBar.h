#pragma once

#include <juce_core/juce_core.h>

namespace orvane::cli
{
/** A one-line progress bar on stderr, drawn only when stderr is a terminal,
    so logs and pipes never collect carriage-return noise. */
class ProgressBar
{
public:
    ProgressBar (juce::int64 totalFrames, double sampleRate, bool wanted);

    void update (juce::int64 framesDone);

    /** Clears the line so the summary starts on a clean one. */
    void finish();

private:
    void draw (juce::int64 framesDone);

    juce::int64 total;
    double rate;
    bool enabled;
    int lastPercent = -1;
};
} // namespace orvane::cli
