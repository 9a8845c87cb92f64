// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/WavDecoder.h"

#include "input/FourCC.h"

#include <cstring>

namespace orvane::cli
{
namespace
{
// Walks the chunks of a WAVE stream to its audio, then turns the interleaved samples into one
// float array per channel. In open(), readFormat() settles the sample layout and startData() the
// length, and the stream is left at the first audio byte, from where read() goes on; nothing may
// move it in between. remainingBytes counts down to the end of the audio, or stays negative when
// the length is unknown. Channel counts and sample rates that cannot be used still make open()
// return true, and the caller has to refuse them before it calls read().
constexpr std::uint16_t kTagPcm = 0x0001;
constexpr std::uint16_t kTagFloat = 0x0003;
constexpr std::uint16_t kTagExtensible = 0xfffe;
constexpr std::uint32_t kSizeUnknown = 0xffffffffu; // what streaming writers leave, ffmpeg among them
constexpr std::uint32_t kSizeUnspecified = 0x7ffff000u; // what sox writes when it cannot know the length
constexpr unsigned int kMaxChannels = 2; // the renderer upmixes mono and stereo only
constexpr int kMinFormatBytes = 16;
constexpr int kExtensibleFormatBytes = 40;
// The SubFormat GUID starts here, after the 16 basic bytes, the extension size, the valid bits and
// the channel mask.
constexpr int kSubFormatOffset = 24;
constexpr int kDs64DataSizeOffset = 8;
constexpr int kDs64MinBytes = 24;

// Put together byte by byte, lowest first, so the host's byte order does not matter: 44 ac gives
// 0xac44, which is 44100.
std::uint16_t u16 (const std::uint8_t* p)
{
    return (std::uint16_t) (p[0] | p[1] << 8);
}
std::uint32_t u32 (const std::uint8_t* p)
{
    // The cast comes before the shift, because a high half such as 0xffff shifted by 16 would
    // overflow a signed int.
    return (std::uint32_t) u16 (p) | (std::uint32_t) u16 (p + 2) << 16;
}
std::uint64_t u64 (const std::uint8_t* p)
{
    return (std::uint64_t) u32 (p) | (std::uint64_t) u32 (p + 4) << 32;
}

juce::String encodingName (std::uint16_t tag)
{
    switch (tag)
    {
        case 0x0002: return "Microsoft ADPCM";
        case 0x0006: return "A-law";
        case 0x0007: return juce::String::fromUTF8 ("\xc2\xb5-law");
        case 0x0011: return "IMA ADPCM";
        case 0x0031: return "GSM 6.10";
        case 0x0050: return "MPEG audio";
        case 0x0055: return "MP3";
        default: return "the encoding with format tag 0x" + juce::String::toHexString ((int) tag).paddedLeft ('0', 4);
    }
}
} // namespace

WavDecoder::WavDecoder (std::unique_ptr<FdInputStream> stream) : input (std::move (stream)) {}

bool WavDecoder::open()
{
    std::uint8_t riff[12];
    if (input->read (riff, 12) != 12)
        return fail ("is too short to be a WAV file");

    // InputAudio lets through RIFF, RF64 and BW64, so whatever is not RIFF is one of the two
    // 64-bit forms, whose real data size is in a ds64 chunk.
    const bool rf64 = std::memcmp (riff, "RIFF", 4) != 0;
    bool haveFormat = false;
    juce::int64 ds64DataSize = -1, dataBeforeFormat = -1, dataBeforeFormatSize = -1;

    for (;;)
    {
        std::uint8_t header[8];
        // Running out of chunks is how a file without usable audio ends this loop; what was seen
        // so far picks the message.
        if (input->read (header, 8) != 8)
        {
            if (dataBeforeFormat >= 0)
                return fail ("has no fmt chunk describing its audio data");
            return fail (haveFormat ? "has no data chunk, so there is no audio in it"
                                    : "has no fmt chunk describing its audio");
        }

        const std::uint32_t size = u32 (header + 4);

        // A ds64 chunk shorter than 24 bytes fails this test and is skipped like an unknown chunk.
        // For the others the subtraction below cannot wrap, and since 24 is even, skip() still
        // sees whether the chunk's size was odd.
        if (std::memcmp (header, "ds64", 4) == 0 && size >= kDs64MinBytes)
        {
            std::uint8_t ds64[kDs64MinBytes];
            if (input->read (ds64, kDs64MinBytes) != kDs64MinBytes || !skip (size - kDs64MinBytes))
                return fail ("has a ds64 chunk that runs past the end of the file");
            ds64DataSize = (juce::int64) u64 (ds64 + kDs64DataSizeOffset);
        }
        else if (std::memcmp (header, "fmt ", 4) == 0)
        {
            if (!readFormat (size))
                return false;
            haveFormat = true;

            // The data came first: go back to it now that its format is known.
            if (dataBeforeFormat >= 0)
                return input->setPosition (dataBeforeFormat) ? startData (dataBeforeFormatSize)
                                                             : fail ("cannot be read back to its audio data");
        }
        else if (std::memcmp (header, "data", 4) == 0)
        {
            // The 64-bit size counts only where the 32-bit field is 0xffffffff in an RF64 or BW64
            // file. In a plain RIFF file the same value gives -1, which reads to the end, and so
            // does 0x7ffff000. Other sizes are taken as they stand.
            const juce::int64 dataSize = rf64 && size == kSizeUnknown && ds64DataSize >= 0  ? ds64DataSize
                                         : size == kSizeUnknown || size == kSizeUnspecified ? -1
                                                                                            : (juce::int64) size;
            // From a pipe, a size of 0 is read as unknown and the audio runs to the end of the
            // stream; in a seekable file it means no frames.
            if (haveFormat)
                return startData (dataSize == 0 && !input->isSeekable() ? -1 : dataSize);

            if (!input->isSeekable())
                return fail ("has its fmt chunk after the audio data, which cannot be read from a pipe; "
                             "save it to a file first");
            // Without a length there is no way to step over the audio and look for the fmt chunk
            // behind it.
            if (dataSize < 0)
                return fail ("has audio data of unknown length before its fmt chunk");

            // Remembers the first audio byte, so the fmt branch can come back to it.
            dataBeforeFormat = input->getPosition();
            dataBeforeFormatSize = dataSize;
            if (!skip (dataSize))
                return fail ("has no fmt chunk describing its audio data");
        }
        else if (!skip (size))
        {
            return fail (
                haveFormat
                    ? "has no data chunk: its " + fourcc::quoted (header) + " chunk runs past the end of the file"
                    : "has no fmt chunk: its " + fourcc::quoted (header) + " chunk runs past the end of the file");
        }
    }
}

bool WavDecoder::skip (juce::int64 size)
{
    // Worked out in 64 bits, so a chunk of nearly 4 GiB does not wrap.
    const auto target = input->getPosition() + size;
    const auto length = input->getTotalLength();
    // A negative length means that the stream does not know its end, as with a pipe; then
    // setPosition() alone decides.
    if ((length >= 0 && target > length) || !input->setPosition (target))
        return false;

    // An odd size is followed by a pad byte, which some writers leave out: then the next chunk's name starts here.
    if ((size & 1) != 0)
    {
        std::uint8_t next[4];
        // After an odd chunk, the bytes "LIST" mean that the pad is missing and the position
        // stays; 0 followed by "LIS" is a pad and is stepped over. With fewer than four bytes left
        // the pad is assumed, and a failed step past it is ignored, so a file may end without one.
        const bool padMissing = input->peek (next, 4) == 4 && next[0] != 0 && fourcc::isCode (next);
        if (!padMissing)
            input->setPosition (target + 1);
    }

    return true;
}

bool WavDecoder::readFormat (std::uint32_t size)
{
    if (size < kMinFormatBytes)
        return fail ("has a fmt chunk too short to describe its audio");

    std::uint8_t fmt[kExtensibleFormatBytes] {};
    // Forty bytes reach to the end of the SubFormat; anything longer is skipped unread.
    const int wanted = (int) std::min<std::uint32_t> (size, kExtensibleFormatBytes);
    if (input->read (fmt, wanted) != wanted || !skip ((juce::int64) size - wanted))
        return fail ("has a fmt chunk that runs past the end of the file");

    const std::uint16_t tag = u16 (fmt);
    // An extensible header keeps its real encoding in the first two bytes of the SubFormat. One
    // too short to hold it keeps the tag 0xfffe and is refused at the end as an unknown encoding.
    const std::uint16_t encodingTag =
        tag == kTagExtensible && wanted >= kExtensibleFormatBytes ? u16 (fmt + kSubFormatOffset) : tag;
    channels = u16 (fmt + 2);
    sampleRate = (double) u32 (fmt + 4);
    blockAlign = u16 (fmt + 12);
    const int bits = u16 (fmt + 14);

    // Has to come before the division below, which a count of 0 would break.
    if (channels < 1 || channels > kMaxChannels)
        return true; // the caller names the channel count

    // Stereo with 6-byte frames gives 3-byte slots. A frame that does not divide evenly, such as 5
    // bytes for two channels, gives 0, which both encodings below refuse. An accepted format
    // therefore has a blockAlign above 0, and startData() and read() divide by it.
    slotBytes = blockAlign % (int) channels == 0 ? blockAlign / (int) channels : 0;
    const auto unsupportedSize = [&]
    {
        return fail ("has " + juce::String (bits) + "-bit samples in " + juce::String (slotBytes) +
                     "-byte slots, "
                     "which orvane-upmix cannot decode");
    };

    if (encodingTag == kTagPcm)
    {
        // The bits may leave part of the slot unused: 12 bits in 2 bytes pass, 20 bits in 2 bytes
        // do not.
        if (slotBytes < 1 || slotBytes > 4 || bits < 1 || bits > 8 * slotBytes)
            return unsupportedSize();
        // WAV stores one-byte PCM unsigned around 128, and wider samples signed.
        encoding = slotBytes == 1 ? Encoding::unsignedInt : Encoding::signedInt;
        floatSamples = false;
        return true;
    }

    if (encodingTag == kTagFloat)
    {
        // The slot width alone picks the float type; the bit count is used just for the message.
        if (slotBytes != 4 && slotBytes != 8)
            return unsupportedSize();
        encoding = slotBytes == 4 ? Encoding::float32 : Encoding::float64;
        floatSamples = true;
        return true;
    }

    return fail ("uses " + encodingName (encodingTag) +
                 " encoding, which orvane-upmix cannot decode; "
                 "convert it to PCM or float first");
}

bool WavDecoder::startData (juce::int64 size)
{
    if (channels < 1 || channels > kMaxChannels || sampleRate <= 0.0)
        return true; // the caller refuses it by these

    remainingBytes = size;
    if (size >= 0)
    {
        // Rounds down, so an incomplete last frame is left out: 10 bytes in 4-byte frames are 2
        // frames, and the check below asks for 8 bytes, not 10.
        declaredFrames = size / blockAlign;
        const auto length = input->getTotalLength();
        if (length >= 0 && input->getPosition() + declaredFrames * blockAlign > length)
            return fail ("is truncated: its header promises " + juce::String (declaredFrames) +
                         " frames but the file ends early");
    }

    return true;
}

int WavDecoder::read (float* const* dest, int numFrames)
{
    // With a known size, the request is cut to the whole frames that remain, so chunks after the
    // audio are not read as samples.
    const juce::int64 wanted =
        remainingBytes < 0 ? numFrames : std::min<juce::int64> (numFrames, remainingBytes / blockAlign);
    if (wanted <= 0)
        return 0;

    scratch.resize ((size_t) (wanted * blockAlign));
    const int got = input->read (scratch.data(), (int) scratch.size());
    // Checked before the count, or a read error would be reported as a truncated file.
    if (input->hadError())
    {
        fail ("cannot be read: " + input->error());
        return -1;
    }

    // Bytes of an incomplete frame at the end of the stream are dropped.
    const int frames = got / blockAlign;
    if (remainingBytes >= 0)
    {
        remainingBytes -= (juce::int64) frames * blockAlign;
        // Only a known size makes a short read an error, and the frames that did arrive are then
        // not delivered. With an unknown size it is simply the end.
        if (frames < wanted)
        {
            fail ("is truncated: its header promises " + juce::String (declaredFrames) + " frames but the " +
                  (input->isSeekable() ? "file" : "stream") + " ends early");
            return -1;
        }
    }

    const int numChannels = (int) channels;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Samples are interleaved: in 16-bit stereo the right channel starts at byte 2, and each
        // step of blockAlign moves 4 bytes to its next sample.
        const std::uint8_t* in = scratch.data() + ch * slotBytes;
        float* out = dest[ch];

        switch (encoding)
        {
            case Encoding::unsignedInt:
                // Maps 0 to -1.0, 128 to 0 and 255 to 0.9921875.
                for (int i = 0; i < frames; ++i, in += blockAlign)
                    out[i] = (float) (in[0] - 128) * (1.0f / 128.0f);
                break;

            case Encoding::signedInt:
            {
                // Left-justified in its slot, so a 12-bit sample reads as the 16-bit value it fills.
                const int shift = 32 - 8 * slotBytes;
                for (int i = 0; i < frames; ++i, in += blockAlign)
                {
                    std::uint32_t v = 0;
                    for (int b = 0; b < slotBytes; ++b)
                        v |= (std::uint32_t) in[b] << (8 * b + shift);
                    // The sign bit now sits at bit 31 for every slot width, so one factor serves
                    // them all. The 2-byte sample 00 40 is shifted by 16 to 0x40000000 and gives
                    // 0.5. Going through double leaves a single rounding, at the final cast.
                    out[i] = (float) ((double) (std::int32_t) v * (1.0 / 2147483648.0));
                }
                break;
            }

            case Encoding::float32:
                // Copied as bytes because a sample need not be aligned in scratch. NaN and
                // infinities pass through here; InputAudio::read() replaces them.
                for (int i = 0; i < frames; ++i, in += blockAlign)
                    std::memcpy (out + i, in, 4);
                break;

            case Encoding::float64:
                for (int i = 0; i < frames; ++i, in += blockAlign)
                {
                    double v;
                    std::memcpy (&v, in, 8);
                    out[i] = (float) v;
                }
                break;
        }
    }

    return frames;
}
} // namespace orvane::cli
