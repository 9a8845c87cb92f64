// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace orvane::cli
{
namespace
{
constexpr int kBarWidth = 30;
} // namespace

ProgressBar::ProgressBar (juce::int64 totalFrames, double sampleRate, bool wanted)
    : ProgressBar (
          totalFrames,
          [totalFrames, sampleRate] (juce::int64 done)
          {
              // At 48000 Hz, 72000 of 480000 frames read "1.5 / 10.0 s".
              return juce::String ((double) done / sampleRate, 1) + " / " +
                     juce::String ((double) totalFrames / sampleRate, 1) + " s";
          },
          wanted)
{
}

ProgressBar::ProgressBar (juce::int64 totalAmount, Caption captionFor, bool wanted)
    : total (totalAmount), caption (std::move (captionFor)), enabled (wanted && ::isatty (STDERR_FILENO) == 1)
{
}

void ProgressBar::update (juce::int64 done)
{
    // A total of 0 or less draws nothing, which also keeps the divisions by total from dividing by
    // zero.
    if (!enabled || total <= 0)
        return;

    const int percent = (int) (100 * done / total);
    // Redraws only when the whole percentage changes; lastPercent starts at -1, so 0% is drawn
    // too.
    if (percent != lastPercent)
    {
        lastPercent = percent;
        draw (done);
    }
}

void ProgressBar::draw (juce::int64 done)
{
    // Rounds down: 90 of 200 gives 13 marks and 17 dashes.
    const int filled = (int) (kBarWidth * done / total);
    juce::String bar;
    bar << juce::String::repeatedString ("#", filled) << juce::String::repeatedString ("-", kBarWidth - filled);

    std::fprintf (stderr, "\rRendering [%s] %3d%%  %s", bar.toRawUTF8(), lastPercent, caption (done).toRawUTF8());
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    // If nothing was drawn, lastPercent is still -1 and there is no line to erase.
    if (enabled && lastPercent >= 0)
        std::fprintf (stderr, "\r\033[K");
    std::fflush (stderr);
}
} // namespace orvane::cli
