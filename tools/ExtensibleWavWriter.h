#pragma once

#include "RenderOptions.h"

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
    ExtensibleWavWriter (std::FILE* file, double sampleRate, int numChannels,
                         std::uint32_t channelMask, SampleFormat format);

    /** Writes the header with placeholder sizes; call once before write(). */
    bool start();

    /** Appends numSamples frames; channels[i] is file channel i. */
    bool write (const float* const* channels, int numSamples);

    /** Fills in the sizes. The file stays open; its owner flushes and closes it. */
    bool finish();

    /** Samples beyond full scale that an integer format had to clip. */
    std::int64_t clippedSamples() const { return clipped; }

    std::int64_t framesWritten() const { return frames; }

private:
    bool writeBytes (const void* data, size_t size);
    bool writeHeader (bool rf64);

    std::FILE* file;
    double sampleRate;
    int numChannels;
    std::uint32_t channelMask;
    SampleFormat format;
    int bytesPerSample;
    std::int64_t frames = 0, clipped = 0;
    std::vector<std::uint8_t> scratch;
    std::vector<std::int32_t> integers;
};
} // namespace orvane::cli
