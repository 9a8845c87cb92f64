// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "input/AudioDecoder.h"
#include "input/FdInputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvane::cli
{
class ShortReadGuard;

/** Reads an AIFF or AIFF-C file through the framework's reader, after
    checking its COMM chunk for what that reader would get wrong silently:
    compression types and sample sizes it does not decode, which are named
    instead. A file that ends before its header's frame count is refused. */
class AiffDecoder final : public AudioDecoder
{
public:
    explicit AiffDecoder (std::unique_ptr<FdInputStream> input);
    ~AiffDecoder() override;

    /** Reads the COMM chunk; false with a message in error(). */
    bool open();

    int read (float* const* dest, int numFrames) override;

private:
    std::unique_ptr<FdInputStream> input;
    std::unique_ptr<juce::AudioFormatReader> reader;
    ShortReadGuard* guard = nullptr;
    juce::int64 position = 0;
};
} // namespace orvane::cli
