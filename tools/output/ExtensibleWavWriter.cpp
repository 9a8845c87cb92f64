// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/ExtensibleWavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane::cli
{
namespace
{
constexpr std::uint16_t kFormatExtensible = 0xfffe;
constexpr std::uint32_t kRiffLimit = 0xffffffffu;
constexpr std::uint32_t kDs64Size = 28; // riff size, data size, sample count (64 bits each), table length
constexpr std::uint32_t kFmtSize = 40;
constexpr std::uint64_t kFixedHeaderSize = 12 + 8 + kDs64Size + 8 + kFmtSize + 8; // up to the samples
constexpr std::uint64_t kFactSize = 12;

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT: the format tag followed by the fixed GUID tail.
constexpr std::uint8_t kGuidTail[14] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                         0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

/** Little-endian header bytes. */
struct Bytes
{
    std::vector<std::uint8_t> data;

    void tag (const char* fourCC) { data.insert (data.end(), fourCC, fourCC + 4); }
    void u16 (std::uint32_t v)
    {
        for (int i = 0; i < 2; ++i)
            data.push_back ((std::uint8_t) (v >> (8 * i)));
    }
    void u32 (std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back ((std::uint8_t) (v >> (8 * i)));
    }
    void u64 (std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            data.push_back ((std::uint8_t) (v >> (8 * i)));
    }
};

} // namespace

ExtensibleWavWriter::ExtensibleWavWriter (std::FILE* f, double rate, int channels, std::uint32_t mask, SampleFormat fmt)
    : file (f),
      sampleRate (rate),
      numChannels (channels),
      channelMask (mask),
      format (fmt),
      bytesPerSample (fmt == SampleFormat::int16   ? 2
                      : fmt == SampleFormat::int24 ? 3
                                                   : 4)
{
}

bool ExtensibleWavWriter::writeBytes (const void* data, size_t size)
{
    return size == 0 || std::fwrite (data, 1, size, file) == size;
}

// A negative frame count writes "unknown" sizes, which readers of a stream take as "until the end".
bool ExtensibleWavWriter::writeHeader (std::int64_t headerFrames)
{
    const bool unknown = headerFrames < 0;
    const std::uint64_t frameCount = unknown ? 0 : (std::uint64_t) headerFrames;
    const std::uint64_t dataBytes = frameCount * (std::uint64_t) (numChannels * bytesPerSample);
    const std::uint64_t padding = dataBytes & 1;
    const bool isFloat = format == SampleFormat::float32;
    const std::uint64_t headerSize = kFixedHeaderSize + (isFloat ? kFactSize : 0) + extraChunks.size();
    const std::uint64_t riffSize = headerSize - 8 + dataBytes + padding;
    const bool rf64 = !unknown && riffSize >= kRiffLimit; // a size of 0xffffffff reads as "see ds64"
    const auto clamp32 = [rf64, unknown] (std::uint64_t v)
    {
        return rf64 || unknown ? kRiffLimit : (std::uint32_t) v;
    };

    Bytes h;
    h.tag (rf64 ? "RF64" : "RIFF");
    h.u32 (clamp32 (riffSize));
    h.tag ("WAVE");

    // Room for the ds64 chunk that RF64 needs; a plain JUNK chunk that readers skip otherwise.
    h.tag (rf64 ? "ds64" : "JUNK");
    h.u32 (kDs64Size);
    h.u64 (rf64 ? riffSize : 0);
    h.u64 (rf64 ? dataBytes : 0);
    h.u64 (rf64 ? frameCount : 0);
    h.u32 (0);

    const int blockAlign = numChannels * bytesPerSample;
    h.tag ("fmt ");
    h.u32 (kFmtSize);
    h.u16 (kFormatExtensible);
    h.u16 ((std::uint32_t) numChannels);
    h.u32 ((std::uint32_t) std::lround (sampleRate));
    h.u32 ((std::uint32_t) std::lround (sampleRate) * (std::uint32_t) blockAlign);
    h.u16 ((std::uint32_t) blockAlign);
    h.u16 ((std::uint32_t) bytesPerSample * 8);
    h.u16 (22);
    h.u16 ((std::uint32_t) bytesPerSample * 8);
    h.u32 (channelMask);
    h.u16 (isFloat ? 3 : 1);
    h.data.insert (h.data.end(), std::begin (kGuidTail), std::end (kGuidTail));

    if (isFloat)
    {
        h.tag ("fact");
        h.u32 (4);
        h.u32 (clamp32 (frameCount));
    }

    h.data.insert (h.data.end(), extraChunks.begin(), extraChunks.end());

    h.tag ("data");
    h.u32 (clamp32 (dataBytes));

    return writeBytes (h.data.data(), h.data.size());
}

void ExtensibleWavWriter::addChunk (const char* fourCC, const std::vector<std::uint8_t>& body)
{
    Bytes chunk;
    chunk.tag (fourCC);
    chunk.u32 ((std::uint32_t) body.size());
    chunk.data.insert (chunk.data.end(), body.begin(), body.end());
    if ((body.size() & 1) != 0)
        chunk.data.push_back (0);
    extraChunks.insert (extraChunks.end(), chunk.data.begin(), chunk.data.end());
}

bool ExtensibleWavWriter::start (std::int64_t expectedFrames)
{
    return writeHeader (expectedFrames);
}

bool ExtensibleWavWriter::write (const float* const* channels, int numSamples)
{
    if (numSamples <= 0)
        return true;

    const size_t frameBytes = (size_t) (numChannels * bytesPerSample);
    scratch.resize ((size_t) numSamples * frameBytes + sizeof (std::int32_t)); // room for the last 4-byte store
    std::uint8_t* out = scratch.data();

    if (format == SampleFormat::float32)
    {
        // WAV is little-endian, as are the x86 and ARM machines this runs on.
        const int channelCount = numChannels;
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < channelCount; ++ch, out += 4)
                std::memcpy (out, channels[ch] + i, 4);
    }
    else
    {
        const bool is16 = format == SampleFormat::int16;
        const float scale = is16 ? 32768.0f : 8388608.0f;
        const float limit = scale - 1.0f;

        integers.resize ((size_t) (numChannels * numSamples));
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* in = channels[ch];
            std::int32_t* dest = integers.data() + (size_t) ch * (size_t) numSamples;
            int over = 0;

            // Written so the compiler vectorises it. A NaN survives the clamp and converts to
            // 0x80000000 (x86) or 0 (ARM); either way the bytes written are silence.
            for (int i = 0; i < numSamples; ++i)
            {
                over += std::abs (in[i]) * scale >= limit;
                const float v = std::min (std::max (in[i] * scale, -limit), limit);
                dest[i] = (std::int32_t) (v + std::copysign (0.5f, v));
            }

            clipped += over;
        }

        // Locals only: stores through a byte pointer would otherwise make every member reload.
        const std::int32_t* source = integers.data();
        const int channelCount = numChannels;
        const auto stride = (size_t) numSamples;

        if (is16)
        {
            for (int i = 0; i < numSamples; ++i)
                for (int ch = 0; ch < channelCount; ++ch, out += 2)
                {
                    const auto v = (std::int16_t) source[(size_t) ch * stride + (size_t) i];
                    std::memcpy (out, &v, 2);
                }
        }
        else
        {
            // Four bytes stored, three kept: the next sample overwrites the fourth.
            for (int i = 0; i < numSamples; ++i)
                for (int ch = 0; ch < channelCount; ++ch, out += 3)
                    std::memcpy (out, source + (size_t) ch * stride + (size_t) i, 4);
        }
    }

    frames += numSamples;
    return writeBytes (scratch.data(), (size_t) numSamples * frameBytes);
}

bool ExtensibleWavWriter::finish (bool canSeek)
{
    const std::uint64_t dataBytes = (std::uint64_t) frames * (std::uint64_t) (numChannels * bytesPerSample);
    const std::uint8_t zero = 0;

    if ((dataBytes & 1) != 0 && !writeBytes (&zero, 1))
        return false;

    if (!canSeek)
        return std::fflush (file) == 0;

    return std::fflush (file) == 0 && std::fseek (file, 0, SEEK_SET) == 0 && writeHeader (frames) &&
           std::fflush (file) == 0 && std::fseek (file, 0, SEEK_END) == 0;
}
} // namespace orvane::cli
