// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace orvane::cli
{
/** A generated stereo test mix that shows off an upmix: a centred melody,
    a bass line for the LFE, plucks panned hard left and right, and an
    uncorrelated ambience. Deterministic, so every run writes the same file. */
class DemoSignal
{
public:
    explicit DemoSignal (double sampleRate, double seconds);

    /** The next numSamples frames. */
    void render (float* left, float* right, int numSamples);

    /** Writes the whole demo, from a signal not yet rendered, as a 24-bit stereo WAV to
        `output` as a render writes OUTPUT, stopping between blocks once `cancelled` is set;
        false with a message in error() if it cannot or was cancelled. */
    bool writeFile (const juce::File& output, const std::atomic<bool>& cancelled);

    const juce::String& error() const { return message; }

private:
    double rate, lengthSeconds;
    juce::int64 position = 0;
    juce::Random random { 0x0a4e };
    double ambienceLeft = 0.0, ambienceRight = 0.0;
    juce::String message;
};
} // namespace orvane::cli
