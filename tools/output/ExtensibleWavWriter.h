// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/RenderOptions.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace orvane::cli
{
/** Writes a WAVE_FORMAT_EXTENSIBLE file with an explicit channel mask, as
    16- or 24-bit PCM or 32-bit float; switches the header to RF64 when the
    data outgrows the 4 GiB that a RIFF size field can hold. */
class ExtensibleWavWriter
{
public:
    ExtensibleWavWriter (std::FILE* file, double sampleRate, int numChannels, std::uint32_t channelMask,
                         SampleFormat format);

    /** Adds a chunk that sits between the format and the data chunks, such as
        an ADM file's chna and axml; call before start(). */
    void addChunk (const char* fourCC, const std::vector<std::uint8_t>& body);

    /** Writes the header, sized for expectedFrames, or marked as of unknown
        length when that is negative; call once before write(). */
    bool start (std::int64_t expectedFrames = -1);

    /** Appends numSamples frames; channels[i] is file channel i. */
    bool write (const float* const* channels, int numSamples);

    /** Pads the data and, where the file can seek, fills in the sizes; a
        stream keeps the header start() wrote. The file stays open; its owner
        flushes and closes it. */
    bool finish (bool canSeek = true);

    /** Samples an integer format clipped: those at or beyond its largest value, which
        nothing louder can be told from. */
    std::int64_t clippedSamples() const { return clipped; }

    std::int64_t framesWritten() const { return frames; }

private:
    bool writeBytes (const void* data, size_t size);
    bool writeHeader (std::int64_t headerFrames);

    std::FILE* file;
    double sampleRate;
    int numChannels;
    std::uint32_t channelMask;
    SampleFormat format;
    int bytesPerSample;
    std::int64_t frames = 0, clipped = 0;
    std::vector<std::uint8_t> extraChunks; // framed and padded, ready to write
    std::vector<std::uint8_t> scratch;
    std::vector<std::int32_t> integers;
};
} // namespace orvane::cli
