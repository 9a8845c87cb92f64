// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/FlacDecoder.h"

#include <FLAC/stream_decoder.h>

namespace orvane::cli
{
// libFLAC pushes decoded audio in through these static callbacks, and FlacDecoder::read() pulls it
// out. open() runs the decoder through the metadata, so that the format fields are known before
// pending gets its one queue per channel. read() then decodes step by step until the queues hold
// enough frames, and copies them out from pendingStart on. A callback cannot return a message, so
// it leaves one through fail() or decoderError for open() and read() to find. read() needs a
// successful open() first.
struct FlacDecoder::Callbacks
{
    static FlacDecoder& self (void* client) { return *static_cast<FlacDecoder*> (client); }

    static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                               void* client)
    {
        // bytes goes in as the room in the buffer and comes back as the count delivered.
        auto& stream = *self (client).input;
        *bytes = (size_t) stream.read (buffer, (int) *bytes);
        // Asked before the count is judged, or a failed read that delivered nothing would pass for
        // the end of the stream.
        if (stream.hadError())
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const samples[], void* client)
    {
        auto& d = self (client);

        // The reader and the scale below trust STREAMINFO; a frame that contradicts it cannot be read.
        const auto& h = frame->header;
        if (h.channels != d.channels || (int) h.bits_per_sample != d.bitsPerSample ||
            (double) h.sample_rate != d.sampleRate)
        {
            d.fail ("is corrupt: a frame's channels, bit depth or sample rate differ from its header's");
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        // Full scale is 2^(bits-1): at 16 bits the factor is 1/32768, so -32768 becomes -1.0 and
        // 16384 becomes 0.5. The unsigned 1u lets 32 bits shift by 31 without overflow.
        const float scale = 1.0f / (float) (1u << (d.bitsPerSample - 1));
        const auto n = frame->header.blocksize;

        for (unsigned ch = 0; ch < d.channels; ++ch)
        {
            auto& queue = d.pending[ch];
            // Frames already handed out are dropped here, once per decoded block, rather than on
            // each read(). pendingStart is reset after the loop because every channel has to drop
            // the same number.
            queue.erase (queue.begin(), queue.begin() + (std::ptrdiff_t) d.pendingStart);
            for (unsigned i = 0; i < n; ++i)
                queue.push_back ((float) samples[ch][i] * scale);
        }

        d.pendingStart = 0;
        // Counts what was decoded, not what read() has handed out; the length checks compare it
        // with declaredFrames.
        d.decodedFrames += n;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* client)
    {
        if (m->type != FLAC__METADATA_TYPE_STREAMINFO)
            return;

        auto& d = self (client);
        d.channels = m->data.stream_info.channels;
        d.sampleRate = (double) m->data.stream_info.sample_rate;
        d.bitsPerSample = (int) m->data.stream_info.bits_per_sample;
        const auto total = m->data.stream_info.total_samples;
        // A total of 0 means the encoder did not know the length; -1 then switches off the length
        // checks in read().
        d.declaredFrames = total > 0 ? (juce::int64) total : -1;
    }

    static void error (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* client)
    {
        auto& d = self (client);
        // "FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC" reads as "lost sync".
        if (d.decoderError.isEmpty())
            d.decoderError = juce::String (FLAC__StreamDecoderErrorStatusString[status])
                                 .fromLastOccurrenceOf ("STATUS_", false, false)
                                 .toLowerCase()
                                 .replaceCharacter ('_', ' ');
    }
};

namespace
{
FLAC__StreamDecoder* flac (void* decoder)
{
    return static_cast<FLAC__StreamDecoder*> (decoder);
}
} // namespace

FlacDecoder::FlacDecoder (std::unique_ptr<FdInputStream> stream) : input (std::move (stream)) {}

FlacDecoder::~FlacDecoder()
{
    // Still null if open() was not called or could not allocate. The decoder holds a pointer to
    // this object, so it goes before the members are destroyed.
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (flac (decoder));
}

bool FlacDecoder::open()
{
    decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        return fail ("cannot be decoded: out of memory");

    // Has to come before the init call. The sum is compared when read() calls finish at the end of
    // the stream.
    FLAC__stream_decoder_set_md5_checking (flac (decoder), true);
    // The four null callbacks are seek, tell, length and end-of-file, so libFLAC only reads
    // forward. A bitsPerSample still at 0 means that no STREAMINFO arrived.
    if (FLAC__stream_decoder_init_stream (flac (decoder), Callbacks::read, nullptr, nullptr, nullptr, nullptr,
                                          Callbacks::write, Callbacks::metadata, Callbacks::error,
                                          this) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
        !FLAC__stream_decoder_process_until_end_of_metadata (flac (decoder)) || bitsPerSample == 0)
        return fail ("is not a valid FLAC file");

    // The error callback can have fired although the calls above succeeded.
    if (decoderError.isNotEmpty())
        return fail ("is corrupt: " + decoderError);

    pending.assign (channels, {});
    return true;
}

int FlacDecoder::read (float* const* dest, int numFrames)
{
    const auto available = [this]
    {
        // write() appends the same number of frames to every queue, so the first one speaks for
        // all.
        return pending.empty() ? (size_t) 0 : pending[0].size() - pendingStart;
    };
    auto* d = flac (decoder);

    const auto truncated = [this]
    {
        fail ("is truncated: its header promises " + juce::String (declaredFrames) +
              " frames but the stream ends after " + juce::String (decodedFrames));
        return -1;
    };

    // One step may yield more than was asked for. With blocks of 4096 and requests of 1000, the
    // first call decodes a block, the next three are served from the queue, and the fifth finds 96
    // frames left and decodes again.
    while (available() < (size_t) numFrames && !finished)
    {
        if (!FLAC__stream_decoder_process_single (d) || decoderError.isNotEmpty())
        {
            // write() has already given a precise reason for its abort; keep it instead of the
            // general message below.
            if (error().isNotEmpty())
                return -1;

            // A frame cut off by the end of the file shows as lost sync; call it what it is.
            if (declaredFrames > decodedFrames && input->isExhausted())
                return truncated();

            fail ("is corrupt: " + (decoderError.isNotEmpty()
                                        ? decoderError
                                        : juce::String (FLAC__stream_decoder_get_resolved_state_string (d))));
            return -1;
        }

        if (FLAC__stream_decoder_get_state (d) == FLAC__STREAM_DECODER_END_OF_STREAM)
        {
            finished = true;
            // Compared before the checksum, so that a stream with missing frames is called
            // truncated and not a mismatch.
            if (declaredFrames >= 0 && decodedFrames != declaredFrames)
                return truncated();
            if (!FLAC__stream_decoder_finish (d))
            {
                fail ("is corrupt: its audio does not match the MD5 checksum in its header");
                return -1;
            }
        }
    }

    // The last read may be short, and later ones return 0: finished keeps the loop from using the
    // decoder after its finish call.
    const int n = (int) std::min (available(), (size_t) numFrames);
    for (unsigned ch = 0; ch < channels; ++ch)
        std::copy_n (pending[ch].begin() + (std::ptrdiff_t) pendingStart, n, dest[ch]);
    pendingStart += (size_t) n;
    return n;
}
} // namespace orvane::cli
