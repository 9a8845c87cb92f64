// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/InputAudio.h"

#include "input/AiffDecoder.h"
#include "input/FdInputStream.h"
#include "input/FlacDecoder.h"
#include "input/WavDecoder.h"

#include <cmath>
#include <cstring>

namespace orvane::cli
{
namespace
{
// Finds out what kind of audio the input holds, hands the stream to the matching decoder and
// serves the result as two channels. open() checks the path, peeks at the first bytes, lets the
// decoder parse its header and then refuses channel counts and rates that cannot be used. read()
// relies on the decoder that a successful open() leaves behind. Both look at the cancel flag
// before they report a decoder's failure, so that an interrupt is not blamed on the file.
constexpr int kSignatureBytes = 12;

// Does not check the length of bytes, so callers first make sure that enough were read.
bool startsWith (const std::uint8_t* bytes, const char* text, int at = 0)
{
    return std::memcmp (bytes + at, text, std::strlen (text)) == 0;
}

// Replaces NaN and both infinities in place; the result counts samples, not frames.
juce::int64 zeroNonFinite (float* samples, int n)
{
    juce::int64 count = 0;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite (samples[i]))
        {
            samples[i] = 0.0f;
            ++count;
        }
    return count;
}
} // namespace

InputAudio::InputAudio (juce::String arg, const std::atomic<bool>& cancelFlag)
    : argument (std::move (arg)), cancelled (cancelFlag)
{
}

InputAudio::~InputAudio() = default;

juce::String InputAudio::name() const
{
    return argument == "-" ? argument
                           : juce::File::getCurrentWorkingDirectory().getChildFile (argument).getFullPathName();
}

// The result is false in every case, so a caller can store the message and return in one
// statement.
bool InputAudio::fail (const juce::String& why)
{
    message = why;
    return false;
}

bool InputAudio::open()
{
    const auto quoted = "'" + name() + "'";

    if (argument != "-")
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
        if (!file.exists())
            return fail ("INPUT " + quoted + " does not exist");
        if (file.isDirectory())
            return fail ("INPUT " + quoted + " is a folder");
        if (!file.hasReadAccess())
            return fail ("cannot read INPUT " + quoted + ": permission denied");
    }

    auto stream = std::make_unique<FdInputStream> (cancelled);
    if (!stream->open (name()))
        return fail ("cannot read INPUT " + quoted + ": " + stream->error());

    std::uint8_t signature[kSignatureBytes] {};
    // Peeking leaves the bytes in the stream; WavDecoder::open() reads the same twelve again.
    const int got = stream->peek (signature, kSignatureBytes);
    // Bytes 0 to 3 name the container and 8 to 11 the content; the size between them is not looked
    // at.
    const bool isWav =
        got == kSignatureBytes && startsWith (signature, "WAVE", 8) &&
        (startsWith (signature, "RIFF") || startsWith (signature, "RF64") || startsWith (signature, "BW64"));
    const bool isAiff = got == kSignatureBytes && startsWith (signature, "FORM") &&
                        (startsWith (signature, "AIFF", 8) || startsWith (signature, "AIFC", 8));
    const bool isFlac = got >= 4 && startsWith (signature, "fLaC");

    // Comes before the format check, since an interrupted peek may be too short to recognise
    // anything.
    if (cancelled.load())
        return fail ("interrupted; OUTPUT was not written");
    if (!isWav && !isAiff && !isFlac)
        return fail ("cannot read INPUT " + quoted + ": not a WAV, AIFF or FLAC file");
    // Has to be asked here, as the stream is moved into a decoder below.
    if (!isWav && !stream->isSeekable())
        return fail ("INPUT " + quoted + " is " + (isFlac ? "FLAC" : "AIFF") +
                     " from a pipe; only WAV can be read as a stream, so save it to a file first");

    bool opened = false;
    if (isWav)
    {
        auto wav = std::make_unique<WavDecoder> (std::move (stream));
        opened = wav->open();
        // Kept even when opening failed, because the message below comes from decoder->error().
        decoder = std::move (wav);
    }
    else if (isAiff)
    {
        auto aiff = std::make_unique<AiffDecoder> (std::move (stream));
        opened = aiff->open();
        decoder = std::move (aiff);
    }
    else
    {
        auto flac = std::make_unique<FlacDecoder> (std::move (stream));
        opened = flac->open();
        decoder = std::move (flac);
    }

    if (cancelled.load())
        return fail ("interrupted; OUTPUT was not written");
    if (!opened)
        return fail ("INPUT " + quoted + " " + decoder->error());

    // WavDecoder::open() lets such counts through with true, so this is where a 6-channel WAV is
    // refused.
    if (decoder->channels < 1 || decoder->channels > 2)
        return fail ("INPUT " + quoted + " has " + juce::String (decoder->channels) +
                     " channels; only mono and stereo files can be upmixed");

    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(decoder->sampleRate > 0.0))
        return fail ("cannot read INPUT " + quoted + ": invalid sample rate");

    return true;
}

int InputAudio::read (float* left, float* rightOut, int numFrames)
{
    float* dest[2] = { left, rightOut };
    const int n = decoder->read (dest, numFrames);

    // fail() returns false, so this expression yields -1; the same holds for the decoder failure
    // below.
    if (cancelled.load())
        return fail ("interrupted; OUTPUT was not written") ? 0 : -1;
    if (n < 0)
        return fail ("INPUT '" + name() + "' " + decoder->error()) ? 0 : -1;

    // Runs before the mono copy, so a bad sample in a mono file is counted once and both sides get
    // the 0.
    nonFinite += zeroNonFinite (left, n);
    if (decoder->channels == 1)
        std::copy_n (left, n, rightOut); // a mono file plays as L = R
    else
        nonFinite += zeroNonFinite (rightOut, n);

    return n;
}
} // namespace orvane::cli
