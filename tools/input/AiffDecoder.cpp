// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/AiffDecoder.h"

#include "input/FourCC.h"
#include "input/ShortReadGuard.h"

#include <cstring>

namespace orvane::cli
{
namespace
{
constexpr int kCommBytes = 22; // channels, frames, bits, 80-bit rate, compression type
constexpr int kPlainCommBytes = 18; // plain AIFF: no compression type

std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | p[3];
}
std::uint16_t bigEndian16 (const std::uint8_t* p)
{
    return (std::uint16_t) (p[0] << 8 | p[1]);
}
} // namespace

AiffDecoder::AiffDecoder (std::unique_ptr<FdInputStream> stream) : input (std::move (stream)) {}

AiffDecoder::~AiffDecoder() = default;

bool AiffDecoder::open()
{
    std::uint8_t form[12];
    if (input->read (form, 12) != 12)
        return fail ("is too short to be an AIFF file");

    juce::int64 promisedFrames = 0;
    int bits = 0;

    for (;;)
    {
        std::uint8_t header[8];
        if (input->read (header, 8) != 8)
            return fail ("has no COMM chunk describing its audio");

        const juce::int64 size = bigEndian32 (header + 4);
        if (std::memcmp (header, "COMM", 4) != 0)
        {
            if (!input->setPosition (input->getPosition() + size + (size & 1)))
                return fail ("has no COMM chunk describing its audio");
            continue;
        }

        std::uint8_t comm[kCommBytes] {};
        if (size < kPlainCommBytes ||
            input->read (comm, (int) std::min<juce::int64> (size, kCommBytes)) < kPlainCommBytes)
            return fail ("has a COMM chunk too short to describe its audio");

        channels = bigEndian16 (comm);
        promisedFrames = bigEndian32 (comm + 2);
        bits = bigEndian16 (comm + 6);
        const auto compression = size >= kCommBytes ? juce::String ((const char*) comm + 18, 4) : juce::String ("NONE");
        const bool isFloat = compression.equalsIgnoreCase ("fl32");
        floatSamples = isFloat;

        if (!isFloat && compression != "NONE" && compression != "twos" && compression != "sowt")
            return fail ("uses AIFF-C compression " + fourcc::quoted (comm + 18) +
                         ", which orvane-upmix cannot decode; convert it to PCM or float first");

        if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return fail ("has " + juce::String (bits) + "-bit samples, which orvane-upmix cannot decode in AIFF");
        break;
    }

    if (channels < 1 || channels > 2)
        return true; // the caller names the channel count

    input->setPosition (0);
    auto guarded = std::make_unique<ShortReadGuard> (std::move (input));
    guard = guarded.get();
    reader.reset (juce::AiffAudioFormat().createReaderFor (guarded.release(), true));
    if (reader == nullptr)
        return fail ("is not a valid AIFF file");

    // The framework describes the audio by the last COMM chunk, the checks above by the first. They
    // must agree: a frame wider than the framework's read buffer would never move its reader on.
    if (reader->numChannels != channels || reader->bitsPerSample != (unsigned int) bits ||
        reader->usesFloatingPointData != floatSamples)
        return fail ("has COMM chunks that disagree about its audio");

    // The framework reads the frame count as a signed int: from 2^31 frames on it comes out negative.
    if (reader->lengthInSamples < 0)
        reader->lengthInSamples = promisedFrames;

    sampleRate = reader->sampleRate;
    declaredFrames = reader->lengthInSamples;
    guard->arm();
    return true;
}

int AiffDecoder::read (float* const* dest, int numFrames)
{
    const int n = (int) std::min<juce::int64> (numFrames, declaredFrames - position);
    if (n <= 0)
        return 0;

    if (!reader->read (dest, (int) channels, position, n) || guard->sawShortRead())
    {
        fail ("is truncated: its header promises " + juce::String (declaredFrames) + " frames but the file ends early");
        return -1;
    }

    position += n;
    return n;
}
} // namespace orvane::cli
