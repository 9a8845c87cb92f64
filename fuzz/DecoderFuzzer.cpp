// SPDX-License-Identifier: GPL-3.0-or-later
#include "input/InputAudio.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <string>
#include <thread>
#include <unistd.h>

// Arbitrary bytes as the renderer's INPUT, opened through the renderer's own code and read
// to the end in its blocks: a file is either refused with a message or read to exactly the
// frames its header promises, and an integer format stays within ±1. The input's signature is
// made this fuzzer's format, so every input reaches its decoder. The WAV fuzzer reads each
// input as a file and again from a pipe, as a stream.
#if !defined(ORVANE_FUZZ_WAV) && !defined(ORVANE_FUZZ_AIFF) && !defined(ORVANE_FUZZ_FLAC)
#error "define the format this fuzzer feeds"
#endif

namespace
{
constexpr int kBlockSize = 512; // the renderer's default block
constexpr std::size_t kSignatureBytes = 12;

juce::File scratchFolder;

[[noreturn]] void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "%s: %s\n", what, detail.toRawUTF8());
    std::abort();
}

/** The input with its first bytes made this fuzzer's signature. */
std::vector<std::uint8_t> withSignature (const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes (data, data + size);
    bytes.resize (std::max (bytes.size(), kSignatureBytes));
#if defined(ORVANE_FUZZ_WAV)
    if (std::memcmp (bytes.data(), "RIFF", 4) != 0 && std::memcmp (bytes.data(), "RF64", 4) != 0 &&
        std::memcmp (bytes.data(), "BW64", 4) != 0)
        std::memcpy (bytes.data(), "RIFF", 4);
    std::memcpy (bytes.data() + 8, "WAVE", 4);
#elif defined(ORVANE_FUZZ_AIFF)
    std::memcpy (bytes.data(), "FORM", 4);
    if (std::memcmp (bytes.data() + 8, "AIFC", 4) != 0)
        std::memcpy (bytes.data() + 8, "AIFF", 4);
#else
    std::memcpy (bytes.data(), "fLaC", 4);
#endif
    return bytes;
}

/** Opens `argument` as a render does and reads it to the end, checking what comes out. */
void readAsTheRendererDoes (const juce::String& argument)
{
    const std::atomic<bool> cancelled { false };
    orvane::cli::InputAudio input (argument, cancelled);
    if (!input.open())
    {
        if (input.error().isEmpty() || input.error().containsChar ('\n'))
            fail ("refused without a one-line message", input.error());
        return;
    }

    std::vector<float> left (kBlockSize), right (kBlockSize);
    juce::int64 frames = 0;
    for (;;)
    {
        const int n = input.read (left.data(), right.data(), kBlockSize);
        if (n < 0)
        {
            if (input.error().isEmpty())
                fail ("failed without a message", {});
            return;
        }
        if (n == 0)
            break;
        if (n > kBlockSize)
            fail ("read more than it was asked", juce::String (n));

        frames += n;
        for (int i = 0; i < n; ++i)
            for (const float s : { left[(size_t) i], right[(size_t) i] })
                if (!std::isfinite (s) || (!input.floatSamples() && std::abs (s) > 1.0f))
                    fail ("sample out of range", juce::String (s));
    }

    if (!input.floatSamples() && input.nonFiniteSamples() != 0)
        fail ("non-finite samples from an integer format", juce::String (input.nonFiniteSamples()));
    if (input.declaredFrames() >= 0 && frames != input.declaredFrames())
        fail ("frames read differ from the header's",
              juce::String (frames) + " read, " + juce::String (input.declaredFrames()) + " promised");
}

void readFromFile (const std::vector<std::uint8_t>& bytes)
{
    const auto file = scratchFolder.getChildFile ("input");
    if (!file.replaceWithData (bytes.data(), bytes.size()))
        fail ("cannot write the scratch file", file.getFullPathName());
    readAsTheRendererDoes (file.getFullPathName());
}

#if defined(ORVANE_FUZZ_WAV)
/** The bytes through a pipe on standard input, as `cat in.wav | orvane-upmix render - …` gives them. */
void readFromPipe (const std::vector<std::uint8_t>& bytes)
{
    int ends[2];
    if (::pipe (ends) != 0)
        fail ("cannot make a pipe", {});

    std::thread writer (
        [&bytes, out = ends[1]]
        {
            // A reader that stops early closes the pipe; the write then fails, which ends it.
            for (std::size_t done = 0; done < bytes.size();)
            {
                const auto n = ::write (out, bytes.data() + done, bytes.size() - done);
                if (n <= 0)
                    break;
                done += (std::size_t) n;
            }
            ::close (out);
        });

    const int savedStdin = ::dup (STDIN_FILENO);
    ::dup2 (ends[0], STDIN_FILENO);
    ::close (ends[0]);
    readAsTheRendererDoes ("-");
    ::dup2 (savedStdin, STDIN_FILENO);
    ::close (savedStdin);
    writer.join();
}
#endif
} // namespace

// libFuzzer's entry points, declared as its own header would.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    std::signal (SIGPIPE, SIG_IGN);
    // mkdtemp, not a free name then a folder: the three decoder fuzzers start side by side, and
    // one that shared a folder would delete it under the others when it ends.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("orvane-decoder-fuzz-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
        fail ("cannot make a scratch folder", juce::String (pattern));
    scratchFolder = juce::File (juce::String (pattern));
    std::atexit ([] { scratchFolder.deleteRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto bytes = withSignature (data, size);
    readFromFile (bytes);
#if defined(ORVANE_FUZZ_WAV)
    readFromPipe (bytes);
#endif
    return 0;
}
