// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "input/AudioDecoder.h"
#include "input/FdInputStream.h"

#include <cstdint>
#include <vector>

namespace orvane::cli
{
/** Reads a RIFF, RF64 or BW64 WAVE file front to back, so that a pipe works
    as well as a file: integer PCM in 1- to 4-byte slots (any valid bit count
    within them, such as 12 or 20 bits), and 32- or 64-bit float, plain or
    WAVE_FORMAT_EXTENSIBLE. Malformed files are read where the audio is
    beyond doubt, as sox and ffprobe read them: a fmt chunk after the data
    chunk (in a file that can seek), an odd-sized chunk without its pad
    byte, and a data size of "unknown", which reads to the end of the stream. */
class WavDecoder final : public AudioDecoder
{
public:
    explicit WavDecoder (std::unique_ptr<FdInputStream> input);

    /** Parses the header up to the audio; false with a message in error(). */
    bool open();

    int read (float* const* dest, int numFrames) override;

private:
    enum class Encoding
    {
        unsignedInt,
        signedInt,
        float32,
        float64
    };

    bool readFormat (std::uint32_t size);
    bool startData (juce::int64 size);
    bool skip (juce::int64 size);

    std::unique_ptr<FdInputStream> input;
    Encoding encoding = Encoding::signedInt;
    int slotBytes = 0, blockAlign = 0;
    juce::int64 remainingBytes = -1; // -1: to the end of the stream
    std::vector<std::uint8_t> scratch;
};
} // namespace orvane::cli
