// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/BinauralJob.h"

#include "output/OutputLayout.h"
#include "render/BinauralPreview.h"
#include "render/LoudnessWeights.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvane::cli
{
namespace
{
constexpr int kReadFrames = 8192;
constexpr int kExtensibleTag = 0xFFFE;
} // namespace

// run() first reads the layout from the header itself, then opens the file again through JUCE for
// the audio. The cancel flag is held by reference and must outlive the job.
BinauralJob::BinauralJob (RenderOptions o, const std::atomic<bool>& cancelFlag)
    : options (std::move (o)), cancelled (cancelFlag)
{
}

bool BinauralJob::fail (const juce::String& why)
{
    message = why;
    return false;
}

std::optional<OutputLayout> BinauralJob::layoutOfFile (const juce::File& file, juce::String& why)
{
    const auto name = "BED '" + file.getFullPathName() + "'";
    juce::FileInputStream in (file);
    char riff[4], wave[4];
    // The size field is read only to get past it, though a zero there, which is also what readInt
    // gives at the end of the file, is refused. RF64 is the form of WAV for files beyond 4 GB.
    if (!in.openedOk() || in.read (riff, 4) != 4 || in.readInt() == 0 || in.read (wave, 4) != 4 ||
        (std::memcmp (riff, "RIFF", 4) != 0 && std::memcmp (riff, "RF64", 4) != 0) ||
        std::memcmp (wave, "WAVE", 4) != 0)
    {
        why = name + " is not a WAV file";
        return std::nullopt;
    }

    // The format chunk comes before the audio; the chunks before it are small.
    for (char id[4]; in.read (id, 4) == 4;)
    {
        // Going through an unsigned type keeps a chunk of 2 GB or more from turning into a
        // negative size.
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        if (std::memcmp (id, "fmt ", 4) != 0)
        {
            // Chunks are padded to an even length, so one of 5 bytes takes up 6. In RF64 a size of
            // 0xFFFFFFFF means that the real one is stored elsewhere, so the chunk cannot be
            // stepped over and the search ends.
            if (size == 0xFFFFFFFF || !in.setPosition (in.getPosition() + size + (size & 1)))
                break;
            continue;
        }
        const int tag = (juce::uint16) in.readShort();
        const int channels = (juce::uint16) in.readShort();
        in.skipNextBytes (12); // rate, byte rate, block align, bits
        // The tests run left to right, and the last one consumes the extension's size field. The
        // fields before it take 16 bytes, and with the extension of 22 and its size field of 2 the
        // chunk has at least 40.
        if (tag != kExtensibleTag || size < 40 || (juce::uint16) in.readShort() < 22)
        {
            why = name + " has no channel mask (it is not WAVE_FORMAT_EXTENSIBLE), so its layout is unknown";
            return std::nullopt;
        }
        // Steps over the valid bits per sample, which lie between the extension's size and the
        // mask.
        in.skipNextBytes (2);
        const auto mask = (std::uint32_t) in.readInt();
        // The mask alone does not decide: the channel count has to fit the same layout.
        if (auto layout = OutputLayout::forChannelMask (mask, channels))
            return layout;
        why = name + " has the channel mask 0x" + juce::String::toHexString ((juce::int64) mask) + " with " +
              juce::String (channels) + " channels, which is not 5.1, 7.1, 7.1.2 or 7.1.4";
        return std::nullopt;
    }
    why = name + " has no format chunk";
    return std::nullopt;
}

bool BinauralJob::run()
{
    juce::String why;
    const auto layout = layoutOfFile (options.input, why);
    if (!layout)
        return fail (why);

    juce::WavAudioFormat wav;
    // The reader takes over the stream; the `true` has it deleted as well when no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (options.input), true));
    if (reader == nullptr)
        return fail ("BED '" + options.input.getFullPathName() + "' cannot be read as WAV");

    // A matched preview takes the bed's own loudness.
    BinauralPreview preview (options.binaural, *layout, reader->sampleRate, options.format,
                             LoudnessWeights::forLayout (*layout));
    // Opened before any audio is read, so an unusable SOFA file or destination shows at once.
    if (!preview.open (reader->lengthInSamples))
        return fail (preview.error());

    juce::AudioBuffer<float> block ((int) reader->numChannels, kReadFrames);
    for (juce::int64 at = 0; at < reader->lengthInSamples; at += kReadFrames)
    {
        if (cancelled.load())
            return fail ("interrupted; PREVIEW was not written");
        // The last block holds what is left: 20000 frames are read as 8192, 8192 and 3616.
        const int n = (int) std::min ((juce::int64) kReadFrames, reader->lengthInSamples - at);
        if (!reader->read (&block, 0, n, at, true, true))
            return fail ("BED '" + options.input.getFullPathName() + "' ends before its header says");
        // The bed is passed twice, as the signal to render and as the reference whose loudness is
        // measured, matching the weights given to the constructor.
        if (!preview.write (block.getArrayOfReadPointers(), n, block.getArrayOfReadPointers()))
            return fail (preview.error());
    }
    // complete() must come first, as it adds the held-back tail and finishes the WAV; only then
    // does publish() run. Any earlier return skips publish().
    if (!preview.complete (cancelled) || !preview.publish())
        return fail (preview.error());

    // Taken after complete(), because a matched preview reaches its meter only during that call.
    const auto figures = preview.figures();
    const auto mask = "channel mask 0x" + juce::String::toHexString ((juce::int64) layout->channelMask()).toUpperCase();
    summaryText = "Previewed " + options.input.getFileName() + " (" + layout->name() + " from " + mask +
                  (layout->surroundsAtBack() ? ", surrounds BL/BR at +-120 degrees" : "") + ", " +
                  juce::String (reader->sampleRate, 0) + " Hz, " +
                  juce::String ((double) reader->lengthInSamples / reader->sampleRate, 1) + " s)\n" + figures.summary();
    if (figures.warning().isNotEmpty())
        warningLines.add (figures.warning());
    return true;
}
} // namespace orvane::cli
