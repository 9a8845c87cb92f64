// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include <sys/stat.h>

using namespace toolharness;

// Malformed, unusual and streamed WAV input, built byte by byte. Wherever the
// audio can be found without doubt, the render must equal that of a clean
// file with the same samples; elsewhere the run fails with a one-line reason.
namespace
{
// Frames in every generated stereo clip. The number is repeated in the truncation messages the
// tests expect: 16-bit stereo takes 4 bytes a frame, so the full data chunk is 12000 bytes and its
// header "promises 3000 frames". Change this and those strings must change with it.
constexpr int kFrames = 3000;

// Writes the low `bytes` bytes of v, lowest first, as WAV fields need: le (48000, 4) is 0xBB80 and
// gives 80 BB 00 00. Higher bits are dropped silently, which lets callers pass sign-extended
// negative samples. `bytes` must not exceed 8, since a shift by 64 is undefined.
std::string le (std::uint64_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += (char) (v >> (8 * i));
    return s;
}

/** A chunk; `size` overrides the real length, and `pad` adds the byte an odd length needs. */
std::string chunk (const std::string& id, const std::string& body, std::optional<std::uint32_t> size = {},
                   bool pad = true)
{
    // The pad depends on the real body length and is not counted in the size field. With "abc" and
    // pad false the chunk is 11 bytes, so the next chunk starts at an odd distance from this one.
    // An overriding size changes the header alone; the body is still written whole.
    return id + le (size.value_or ((std::uint32_t) body.size()), 4) + body +
           (pad && body.size() % 2 == 1 ? std::string (1, '\0') : "");
}

// Joins finished chunks in the order given, so a test can put them in an unusual order. The size
// field counts "WAVE" and all chunks but not the 8 bytes before it, and it stays the real length
// even when an inner chunk lies about its own.
std::string riff (const std::vector<std::string>& chunks, const char* magic = "RIFF")
{
    std::string body = "WAVE";
    for (const auto& c : chunks)
        body += c;
    return magic + le (body.size(), 4) + body;
}

// Builds a fmt chunk whose bit depth and slot size are set independently. The bits field holds
// `bits` as given, so the slot size shows only through the block align: 20 bits in 3-byte slots,
// stereo, gives a block align of 6. The sample rate is fixed at 48000.
std::string fmt (int tag, int channels, int bits, int slotBytes, int subFormat = 0)
{
    // The field is 16 bits wide, so the value is cut before the byte rate is worked out from it.
    // For 65535 channels of 2 bytes, 131070 becomes 65534, and 48000 times that still fits in 32
    // bits.
    const int blockAlign = (channels * slotBytes) & 0xffff;
    std::string body = le ((std::uint64_t) tag, 2) + le ((std::uint64_t) channels, 2) + le (48000, 4) +
                       le (48000u * (std::uint32_t) blockAlign, 4) + le ((std::uint64_t) blockAlign, 2) +
                       le ((std::uint64_t) bits, 2);
    // The extensible tag needs 22 more bytes: valid bits (2), channel mask (4), and a 16-byte
    // subformat that starts with the ordinary format tag. Mask 3 is front left and front right.
    // The explicit length 14 matters because the literal holds zero bytes and would otherwise end
    // at the first one.
    if (tag == 0xfffe)
        body += le (22, 2) + le ((std::uint64_t) bits, 2) + le (3, 4) + le ((std::uint64_t) subFormat, 2) +
                std::string ("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71", 14);
    return chunk ("fmt ", body);
}

/** Stereo samples m / 128 with m a whole number from -127 to 127: exact in every encoding below. */
int sampleStep (int frame, int channel)
{
    // The remainder is 0 to 254, so the result never reaches -128. Frame 0 gives -127 on the left
    // and -114 on the right; the channels differ, so swapped or merged channels would change the
    // audio. The pattern repeats every 255 frames.
    return (frame * 7 + channel * 13) % 255 - 127;
}

enum class Encoding
{
    u8,
    s16,
    s24,
    s32,
    f32,
    f64
};

// Encodes the same interleaved steps in the chosen format, left then right for each frame, without
// any chunk header. Each integer format is the step scaled by a power of two, so all encodings
// stand for exactly m / 128.
std::string samples (Encoding e, int frames = kFrames)
{
    std::string s;
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch)
        {
            const int m = sampleStep (i, ch);
            const float f = (float) m / 128.0f;
            double d = f;
            switch (e)
            {
                // 8-bit WAV samples are unsigned with silence at 128, so -127 is stored as 1 and
                // 127 as 255.
                case Encoding::u8: s += le ((std::uint64_t) (m + 128), 1); break;
                // The cast to unsigned wraps a negative value to two's complement, and le keeps
                // its low bytes: m = -127 gives -32512, stored as 00 81. The wider integer formats
                // below work the same way, and even 127 * 16777216 still fits in an int.
                case Encoding::s16: s += le ((std::uint64_t) (std::uint32_t) (m * 256), 2); break;
                case Encoding::s24: s += le ((std::uint64_t) (std::uint32_t) (m * 65536), 3); break;
                case Encoding::s32: s += le ((std::uint64_t) (std::uint32_t) (m * 16777216), 4); break;
                // Floats are copied as they lie in memory, so this matches the WAV byte order on a
                // little-endian host.
                case Encoding::f32: s += std::string ((const char*) &f, 4); break;
                case Encoding::f64: s += std::string ((const char*) &d, 8); break;
            }
        }
    return s;
}

// These three are built at start-up in the order written here. kClean copies the other two, so it
// must stay below them.
const std::string kFmt16 = fmt (1, 2, 16, 2);
const std::string kData16 = chunk ("data", samples (Encoding::s16));
const std::string kClean = riff ({ kFmt16, kData16 });

void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
}

// One input and what the tool must do with it. `message` is a part of the expected error text, not
// the whole line, and is ignored when exitCode is 0.
struct Case
{
    const char* name;
    std::string bytes;
    int exitCode;
    const char* message; // for a failure
};

std::vector<Case> fileCases()
{
    // The bare 12000 bytes of audio, for cases that need a false data size around them. The
    // cut-short case keeps 4000 bytes, or 1000 frames, while its header still claims 12000. The
    // cases with unsupported encodings reuse kData16 under a foreign fmt chunk, since the run must
    // fail whatever the data holds.
    const std::string audio16 = samples (Encoding::s16);
    return {
        // Found without doubt: read as the clean file.
        { "fmt after data", riff ({ kData16, kFmt16 }), 0, "" },
        { "odd chunk without its pad byte", riff ({ kFmt16, chunk ("LIST", "abc", {}, false), kData16 }), 0, "" },
        { "odd chunk with its pad byte", riff ({ kFmt16, chunk ("LIST", "abc"), kData16 }), 0, "" },
        { "chunk after the data runs past the end", riff ({ kFmt16, kData16, chunk ("LIST", "x", 1000000) }), 0, "" },
        { "data size unknown", riff ({ kFmt16, chunk ("data", audio16, 0xffffffffu) }), 0, "" },
        { "RF64 with a ds64 size",
          riff ({ chunk ("ds64", le (0, 8) + le (audio16.size(), 8) + le (kFrames, 8) + le (0, 4)), kFmt16,
                  chunk ("data", audio16, 0xffffffffu) },
                "RF64"),
          0, "" },
        { "7-bit samples", riff ({ fmt (1, 2, 7, 1), chunk ("data", samples (Encoding::u8)) }), 0, "" },
        { "12-bit samples", riff ({ fmt (1, 2, 12, 2), kData16 }), 0, "" },
        { "20-bit samples", riff ({ fmt (1, 2, 20, 3), chunk ("data", samples (Encoding::s24)) }), 0, "" },
        { "32-bit integer", riff ({ fmt (1, 2, 32, 4), chunk ("data", samples (Encoding::s32)) }), 0, "" },
        { "32-bit float", riff ({ fmt (3, 2, 32, 4), chunk ("data", samples (Encoding::f32)) }), 0, "" },
        { "64-bit float", riff ({ fmt (3, 2, 64, 8), chunk ("data", samples (Encoding::f64)) }), 0, "" },
        { "64-bit float, extensible", riff ({ fmt (0xfffe, 2, 64, 8, 3), chunk ("data", samples (Encoding::f64)) }), 0,
          "" },
        { "20-bit, extensible", riff ({ fmt (0xfffe, 2, 20, 3, 1), chunk ("data", samples (Encoding::s24)) }), 0, "" },

        // The audio cannot be found: a reason, exit 1.
        { "no data chunk", riff ({ kFmt16 }), 1, "has no data chunk" },
        { "no fmt chunk", riff ({ kData16 }), 1, "has no fmt chunk" },
        { "chunk before the data runs past the end", riff ({ kFmt16, chunk ("LIST", "x", 1000000), kData16 }), 1,
          "has no data chunk: its 'LIST' chunk runs past the end of the file" },
        { "data cut short", riff ({ kFmt16, chunk ("data", audio16.substr (0, 4000), (std::uint32_t) audio16.size()) }),
          1, "is truncated: its header promises 3000 frames but the file ends early" },

        // Encodings named rather than misread.
        { "A-law", riff ({ fmt (6, 2, 8, 1), kData16 }), 1, "uses A-law encoding, which orvane-upmix cannot decode" },
        { "mu-law", riff ({ fmt (7, 2, 8, 1), kData16 }), 1, "uses \xc2\xb5-law encoding" },
        { "ADPCM", riff ({ fmt (2, 2, 4, 1), kData16 }), 1, "uses Microsoft ADPCM encoding" },
        { "GSM", riff ({ fmt (0x31, 2, 0, 1), kData16 }), 1, "uses GSM 6.10 encoding" },
        { "IMA ADPCM, extensible", riff ({ fmt (0xfffe, 2, 4, 1, 0x11), kData16 }), 1, "uses IMA ADPCM encoding" },
        { "12-bit samples in 1-byte slots", riff ({ fmt (1, 2, 12, 1), kData16 }), 1,
          "has 12-bit samples in 1-byte slots, which orvane-upmix cannot decode" },
        { "65535 channels", riff ({ fmt (1, 65535, 16, 2), kData16 }), 1, "has 65535 channels; only mono and stereo" },
    };
}

// The reference and every case compared with it share these options, because the outputs are
// compared byte for byte and a different sample format would make them differ.
juce::StringArray renderArgs (const juce::String& in, const juce::File& out)
{
    return { "render", in, out.getFullPathName(), "--quiet", "--bits", "32f" };
}

TEST (HostileInput, MalformedAndUnusualWavFiles)
{
    const auto dir = testFolder();
    const auto reference = dir.getChildFile ("reference.wav");
    writeBytes (dir.getChildFile ("clean.wav"), kClean);
    // The expected audio comes from the tool itself, so a failure here ends the test: without a
    // reference the comparisons below would mean nothing.
    ASSERT_EQ (runTool (renderArgs (dir.getChildFile ("clean.wav").getFullPathName(), reference), dir).exitCode, 0);

    for (const auto& c : fileCases())
    {
        SCOPED_TRACE (c.name);
        const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
        // The path is reused by every case. A file left from an earlier success would satisfy the
        // identical-content check or break the check that a failed run leaves no output.
        out.deleteFile();
        writeBytes (in, c.bytes);

        const auto run = runTool (renderArgs (in.getFullPathName(), out), dir);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
        if (c.exitCode == 0)
        {
            EXPECT_TRUE (out.hasIdenticalContentTo (reference)) << "reads the same audio as the clean file";
        }
        else
        {
            // Decoded as UTF-8 because the mu-law message contains a micro sign written as two
            // bytes.
            EXPECT_TRUE (run.err.contains (juce::String::fromUTF8 (c.message))) << run.err;
            // The first newline must also be the last character, which means exactly one line.
            // Empty output would pass this too, as both sides are then -1, so the message check
            // above is needed as well.
            EXPECT_EQ (run.err.indexOfChar ('\n'), run.err.length() - 1) << "one line: " << run.err;
            EXPECT_FALSE (out.exists());
        }
    }
}

/** Runs the tool with INPUT "-" fed from `file` through a pipe. */
Run renderFromPipe (const juce::File& file, const juce::File& out, const juce::File& dir)
{
    // With sh -c, the first argument after the script becomes $0, so the tool is $0, the input $1
    // and the output $2. The pipeline returns the status of its last command, which is the tool,
    // so exitCode is not that of cat.
    return runProgram ("/bin/sh",
                       { "-c", "cat \"$1\" | \"$0\" render - \"$2\" --quiet --bits 32f", ORVANE_UPMIX_TOOL,
                         file.getFullPathName(), out.getFullPathName() },
                       dir);
}

TEST (HostileInput, WavFromAPipeIsReadAsAStream)
{
    const auto dir = testFolder();
    const auto reference = dir.getChildFile ("reference.wav");
    writeBytes (dir.getChildFile ("clean.wav"), kClean);
    ASSERT_EQ (runTool (renderArgs (dir.getChildFile ("clean.wav").getFullPathName(), reference), dir).exitCode, 0);

    const std::string audio16 = samples (Encoding::s16);
    // Some layouts give a different result here than from a file: fmt after data succeeds there
    // but must fail here, as the audio has gone by before its format is known. A data size of 0 or
    // 0xffffffff means reading until the stream ends.
    const Case cases[] = {
        { "clean", kClean, 0, "" },
        { "length from the end of the stream", riff ({ kFmt16, chunk ("data", audio16, 0xffffffffu) }), 0, "" },
        { "zero length, as streaming writers leave it", riff ({ kFmt16, chunk ("data", audio16, 0) }), 0, "" },
        { "odd chunk without its pad byte", riff ({ kFmt16, chunk ("LIST", "abc", {}, false), kData16 }), 0, "" },
        { "fmt after data", riff ({ kData16, kFmt16 }), 1,
          "has its fmt chunk after the audio data, which cannot be read from a pipe" },
        { "cut short", riff ({ kFmt16, chunk ("data", audio16.substr (0, 4000), (std::uint32_t) audio16.size()) }), 1,
          "is truncated: its header promises 3000 frames but the stream ends early" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
        out.deleteFile();
        writeBytes (in, c.bytes);

        const auto run = renderFromPipe (in, out, dir);
        EXPECT_EQ (run.exitCode, c.exitCode) << run.err;
        if (c.exitCode == 0)
            EXPECT_TRUE (out.hasIdenticalContentTo (reference));
        else
            EXPECT_TRUE (run.err.contains (c.message)) << run.err;
    }

    // Other formats need to seek.
    writeAudio (dir.getChildFile ("in.aiff"), testSignal (1000), 48000.0, 16);
    const auto aiff = renderFromPipe (dir.getChildFile ("in.aiff"), dir.getChildFile ("out.wav"), dir);
    EXPECT_EQ (aiff.exitCode, 1);
    EXPECT_TRUE (aiff.err.contains ("INPUT '-' is AIFF from a pipe; only WAV can be read as a stream")) << aiff.err;

    // A FIFO named as INPUT is a pipe too.
    const auto fifo = dir.getChildFile ("fifo");
    // If this failed and the test went on, the redirection below would create a regular file at
    // the path, and the run would no longer exercise a pipe.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto out = dir.getChildFile ("fromfifo.wav");
    // Opening a FIFO blocks until the other end is opened too, so cat must run in the background
    // while the tool reads. exec puts the tool in place of the shell, so the exit code is the
    // tool's.
    const auto run = runProgram ("/bin/sh",
                                 { "-c", "cat \"$1\" > \"$2\" & exec \"$0\" render \"$2\" \"$3\" --quiet --bits 32f",
                                   ORVANE_UPMIX_TOOL, dir.getChildFile ("clean.wav").getFullPathName(),
                                   fifo.getFullPathName(), out.getFullPathName() },
                                 dir);
    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (out.hasIdenticalContentTo (reference));
}

// A bad HRIR set stops the render before anything is written: OUTPUT and the preview stay as they were.
TEST (HostileInput, BadSofaFilesWriteNothing)
{
    const juce::File defaultSofa ("/usr/share/libmysofa/default.sofa");
    if (!defaultSofa.existsAsFile())
        GTEST_SKIP() << defaultSofa.getFullPathName() << " is missing";
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav"),
               preview = dir.getChildFile ("p.wav");
    writeAudio (in, testSignal (4800));

    juce::MemoryBlock data;
    defaultSofa.loadFileAsData (data);
    const std::string original (static_cast<const char*> (data.getData()), data.getSize());
    // Replaces the first match of `from`. The pairs used below have equal lengths, which keeps the
    // file size and every later offset in this binary format unchanged, so the edited value is the
    // sole difference. A missing match is recorded as a failure and the bytes come back unedited.
    const auto edited = [&] (const std::string& from, const std::string& to)
    {
        auto bytes = original;
        const auto at = bytes.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return at == std::string::npos ? bytes : bytes.replace (at, from.size(), to);
    };
    const struct
    {
        const char* name;
        std::string bytes; // empty: the file is not made
        const char* message;
    } cases[] = {
        { "missing.sofa", {}, "no such file" },
        { "truncated.sofa", original.substr (0, original.size() / 3), "cannot be read: it is truncated or damaged" },
        { "noise.sofa", std::string (4096, 'x'), "cannot be read" },
        { "hrtf.sofa", edited ("SimpleFreeFieldHRIR", "SimpleFreeFieldHRTF"),
          "is not a head-related impulse response set" },
        { "one-ear.sofa", edited ("netCDF variable.         2", "netCDF variable.         1"),
          "has 1 receiver; a binaural set needs 2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto sofa = dir.getChildFile (c.name);
        // The missing.sofa case has no bytes, so its path is passed to the tool without a file
        // behind it.
        if (!c.bytes.empty())
            writeBytes (sofa, c.bytes);
        // Known text is put in both files before each run, so that any write, truncation or
        // deletion by the failing render shows up in the comparisons below.
        ASSERT_TRUE (out.replaceWithText ("old bed") && preview.replaceWithText ("old preview"));

        const auto run = runTool ({ "render", in.getFullPathName(), out.getFullPathName(), "--quiet", "--binaural",
                                    preview.getFullPathName(), "--sofa", sofa.getFullPathName() },
                                  dir);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.err.contains (c.message) && run.err.contains (c.name)) << run.err;
        EXPECT_EQ (run.err.indexOfChar ('\n'), run.err.length() - 1) << "one line: " << run.err;
        EXPECT_EQ (out.loadFileAsString(), "old bed");
        EXPECT_EQ (preview.loadFileAsString(), "old preview");
    }
    // The list names the files this test made itself. missing.sofa is left out because it must not
    // exist, and anything else would be a leftover of a failed render.
    EXPECT_TRUE (
        strayFiles (dir, { "in.wav", "out.wav", "p.wav", "truncated.sofa", "noise.sofa", "hrtf.sofa", "one-ear.sofa" })
            .isEmpty());
}

// The binaural command takes its layout from the bed's channel mask, and nothing else.
TEST (HostileInput, BedsWithoutAKnownLayoutAreRefused)
{
    const auto dir = testFolder();
    const auto preview = dir.getChildFile ("p.wav");
    // This file does have a mask, 0x3 from fmt, so it is refused for its layout, while plain.wav
    // uses format tag 1 and has no mask field at all.
    writeBytes (dir.getChildFile ("stereo.wav"), riff ({ fmt (0xfffe, 2, 16, 2, 1), kData16 }));
    writeBytes (dir.getChildFile ("plain.wav"), kClean);
    writeBytes (dir.getChildFile ("text.wav"), "not a wav file at all");
    const std::pair<const char*, const char*> cases[] = {
        { "stereo.wav", "has the channel mask 0x3 with 2 channels, which is not 5.1, 7.1, 7.1.2 or 7.1.4" },
        { "plain.wav", "has no channel mask (it is not WAVE_FORMAT_EXTENSIBLE)" },
        { "text.wav", "is not a WAV file" },
    };
    for (const auto& [name, message] : cases)
    {
        const auto run =
            runTool ({ "binaural", dir.getChildFile (name).getFullPathName(), preview.getFullPathName() }, dir);
        EXPECT_EQ (run.exitCode, 1) << name;
        EXPECT_TRUE (run.err.contains (message)) << run.err;
        EXPECT_EQ (run.err.indexOfChar ('\n'), run.err.length() - 1) << "one line: " << run.err;
        EXPECT_FALSE (preview.exists()) << name;
    }
}

TEST (HostileInput, NonFiniteSamplesBecomeZeroAndAreCounted)
{
    const auto dir = testFolder();
    auto signal = testSignal (4800);
    const auto clean = dir.getChildFile ("clean.wav"), in = dir.getChildFile ("in.wav");
    const auto reference = dir.getChildFile ("reference.wav"), out = dir.getChildFile ("out.wav"),
               report = dir.getChildFile ("r.json");

    // Channel, frame and value of each bad sample. Both channels are hit, and 4799 is the last
    // frame of the signal.
    const std::tuple<int, int, float> bad[] = { { 0, 100, std::numeric_limits<float>::quiet_NaN() },
                                                { 1, 2000, std::numeric_limits<float>::infinity() },
                                                { 0, 4799, -std::numeric_limits<float>::infinity() } };
    // The same positions are first set to 0 and saved as the clean file, then overwritten with the
    // bad values and saved as the input. The order matters: the two files must differ at these
    // three samples alone for the renders to be comparable.
    for (const auto& [channel, index, value] : bad)
        signal.setSample (channel, index, 0.0f);
    writeAudio (clean, signal);
    for (const auto& [channel, index, value] : bad)
        signal.setSample (channel, index, value);
    writeAudio (in, signal);

    ASSERT_EQ (runTool ({ "render", clean.getFullPathName(), reference.getFullPathName(), "--quiet" }, dir).exitCode,
               0);
    const auto run =
        runTool ({ "render", in.getFullPathName(), out.getFullPathName(), "--report", report.getFullPathName() }, dir);

    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (out.hasIdenticalContentTo (reference)) << "non-finite samples are rendered as 0";
    EXPECT_TRUE (run.err.contains (
        "warning: 3 input samples were not finite numbers (NaN or infinity); they were replaced with 0"))
        << run.err;

    // A report that cannot be parsed gives a void value, which reads as 0 here and fails the
    // count. In the loop below, a missing key and a JSON null both come out void, so either one
    // fails the peak check.
    const auto json = juce::JSON::parse (report);
    EXPECT_EQ ((int) json["input"]["nonFiniteInputSamples"], 3);
    for (const auto* side : { "inputChannels", "outputChannels" })
        for (int c = 0; c < 2; ++c)
            EXPECT_FALSE (json[side][c]["peakDbfs"].isVoid())
                << side << " " << c << " carries signal, so it is not null";
}
} // namespace
