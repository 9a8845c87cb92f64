/*
 * Paints one progress line over itself with carriage returns, redrawing only when the whole
 * percentage changes, and erases it in finish().
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
constexpr int kBarWidth = 30;
} // namespace

ProgressBar::ProgressBar (juce::int64 totalFrames, double sampleRate, bool wanted)
    : total (totalFrames), rate (sampleRate), enabled (wanted && ::isatty (STDERR_FILENO) == 1)
{
}

void ProgressBar::update (juce::int64 framesDone)
{
    if (! enabled || total <= 0)
        return;

    // Division rounds down, so 512 of 100000 frames is 0 percent; that still draws once, because
    // lastPercent starts at -1.
    const int percent = (int) (100 * framesDone / total);
    if (percent != lastPercent)
    {
        lastPercent = percent;
        draw (framesDone);
    }
}

void ProgressBar::draw (juce::int64 framesDone)
{
    const int filled = (int) (kBarWidth * framesDone / total);
    juce::String bar;
    bar << juce::String::repeatedString ("#", filled) << juce::String::repeatedString ("-", kBarWidth - filled);

    std::fprintf (stderr, "\rRendering [%s] %3d%%  %.1f / %.1f s", bar.toRawUTF8(), lastPercent,
                  (double) framesDone / rate, (double) total / rate);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    // A negative lastPercent means nothing was drawn, so there is no line to erase.
    if (enabled && lastPercent >= 0)
        std::fprintf (stderr, "\r\033[K");
    std::fflush (stderr);
}
} // namespace orvane::cli
