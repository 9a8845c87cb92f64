// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "input/AudioDecoder.h"

#include <atomic>
#include <memory>

namespace orvane::cli
{
/** The INPUT of a render, "-" for standard input: opened, recognised by its
    first bytes (WAV, AIFF or FLAC; only WAV from a pipe), decoded front to
    back and handed out as a stereo pair, a mono file on both sides. Samples
    that are not finite become 0 and are counted. */
class InputAudio
{
public:
    InputAudio (juce::String argument, const std::atomic<bool>& cancelled);
    ~InputAudio();

    /** False with a one-line message in error(). */
    bool open();

    /** Up to numFrames frames into left and right: the number read, 0 at the end, -1 on failure. */
    int read (float* left, float* right, int numFrames);

    int channels() const { return (int) decoder->channels; }
    double sampleRate() const { return decoder->sampleRate; }

    /** The length its header gives, or -1 when it is read to the end of the stream. */
    juce::int64 declaredFrames() const { return decoder->declaredFrames; }

    juce::int64 nonFiniteSamples() const { return nonFinite; }

    /** Whether its samples are floating point, which may lie anywhere; integer ones stay within ±1. */
    bool floatSamples() const { return decoder->floatSamples; }

    /** How messages and the report name it: the path, or "-". */
    juce::String name() const;

    const juce::String& error() const { return message; }

private:
    bool fail (const juce::String& why);

    juce::String argument, message;
    const std::atomic<bool>& cancelled;
    std::unique_ptr<AudioDecoder> decoder;
    juce::int64 nonFinite = 0;
};
} // namespace orvane::cli
