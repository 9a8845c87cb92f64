// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane::cli
{
/** One input format's decoder, as the renderer reads it: front to back, in
    blocks of float samples. Messages are phrases that follow "INPUT 'name' ". */
class AudioDecoder
{
public:
    virtual ~AudioDecoder() = default;

    /** Decodes up to numFrames frames into dest[0 .. channels - 1]: the number
        decoded, 0 at the end of the audio, or -1 with a message in error(). */
    virtual int read (float* const* dest, int numFrames) = 0;

    unsigned int channels = 0;
    double sampleRate = 0.0;
    juce::int64 declaredFrames = -1; // -1: unknown, read to the end of the stream
    bool floatSamples = false; // integer samples decode to within ±1; float ones may be anything

    const juce::String& error() const { return message; }

protected:
    bool fail (const juce::String& why)
    {
        message = why;
        return false;
    }

private:
    juce::String message;
};
} // namespace orvane::cli
