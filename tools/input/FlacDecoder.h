// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "input/AudioDecoder.h"
#include "input/FdInputStream.h"

#include <vector>

namespace orvane::cli
{
/** Reads a FLAC file with libFLAC and holds it to its own promises: a
    decoder error or an MD5 mismatch is a corrupt file, and a stream that
    ends before the sample count of its STREAMINFO is a truncated one. */
class FlacDecoder final : public AudioDecoder
{
public:
    explicit FlacDecoder (std::unique_ptr<FdInputStream> input);
    ~FlacDecoder() override;

    /** Reads the metadata; false with a message in error(). */
    bool open();

    int read (float* const* dest, int numFrames) override;

    // libFLAC's callbacks reach the decoder through these.
    struct Callbacks;

private:
    std::unique_ptr<FdInputStream> input;
    void* decoder = nullptr; // FLAC__StreamDecoder, kept out of this header
    int bitsPerSample = 0;
    juce::String decoderError;
    std::vector<std::vector<float>> pending; // decoded and not yet read, per channel
    size_t pendingStart = 0;
    juce::int64 decodedFrames = 0;
    bool finished = false;
};
} // namespace orvane::cli
