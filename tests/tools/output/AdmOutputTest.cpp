// SPDX-License-Identifier: GPL-3.0-or-later
// ADM BWF output (--adm): the EBU ADM Renderer is the reference reader; it lives beside
// the project and the tests that need it skip where it or its Python modules are missing.
#include "ToolHarness.h"

#include "output/AdmBed.h"
#include "output/ExtensibleWavWriter.h"
#include "output/OutputLayout.h"
#include "processor/SpeakerLayout.h"

#include <unistd.h>

using namespace toolharness;

namespace
{
/** A layout, the BS.2051 system it renders to, and where each file channel belongs. */
struct BedCase
{
    // Also the index into orvane::kLayoutNames and layoutCases().
    int kind;
    // Handed to the renderer as its -s argument.
    const char* system;
    // The pack format ID that the bed's axml must refer to.
    const char* pack;
    // Its length must equal the layout's channel count, which expectChannelForChannel() checks
    // against the file.
    std::vector<const char*> fileLabels; // the loudspeaker of each file channel, in file order
    std::vector<const char*> systemLabels; // the renderer's output order
};

// Twelve outputs, shared by the first two beds below. The side pair (90 degrees) comes before the
// rear pair (135) here, while the files hold them the other way round.
const std::vector<const char*> k470 { "M+030", "M-030", "M+000", "LFE1",  "M+090", "M-090",
                                      "M+135", "M-135", "U+045", "U-045", "U+135", "U-135" };

// File order and renderer order differ wherever a layout has both sides and rears: channel 4 of a
// 7.1.4 file is M+135, which the renderer puts out at index 6. For 5.1 the two orders are the
// same.
const BedCase kBeds[] = {
    { orvane::Layout714,
      "4+7+0",
      "AP_00010017",
      { "M+030", "M-030", "M+000", "LFE1", "M+135", "M-135", "M+090", "M-090", "U+045", "U-045", "U+135", "U-135" },
      k470 },
    // No system of its own: it plays on 4+7+0 with the rear heights silent.
    { orvane::Layout712,
      "4+7+0",
      "AP_00011001",
      { "M+030", "M-030", "M+000", "LFE1", "M+135", "M-135", "M+090", "M-090", "U+045", "U-045" },
      k470 },
    { orvane::Layout71,
      "0+7+0",
      "AP_0001000f",
      { "M+030", "M-030", "M+000", "LFE1", "M+135", "M-135", "M+090", "M-090" },
      { "M+030", "M-030", "M+000", "LFE1", "M+090", "M-090", "M+135", "M-135" } },
    { orvane::Layout51,
      "0+5+0",
      "AP_00010003",
      { "M+030", "M-030", "M+000", "LFE1", "M+110", "M-110" },
      { "M+030", "M-030", "M+000", "LFE1", "M+110", "M-110" } },
};

// 10^(-90/20), as an amplitude where full scale is 1. One 24-bit step is about 1.2e-7, so rounding
// to 24 bits stays far below it.
const float kMinus90dB = 3.1623e-5f;

juce::File earDir()
{
    return juce::File (ORVANE_EAR_DIR);
}

/** python3 with the renderer on its path, through env so the test's own environment stays as it is. */
Run runPython (const juce::StringArray& args, const juce::File& folder)
{
    // env takes leading NAME=value arguments as settings for the program it starts, so the
    // assignment has to come before the interpreter's path.
    juce::StringArray all { "PYTHONPATH=" + earDir().getFullPathName(), "/usr/bin/python3" };
    all.addArray (args);
    return runProgram ("/usr/bin/env", all, folder);
}

/** Why the renderer cannot run here, or empty when it can. */
juce::String earMissing (const juce::File& folder)
{
    // The cheap file checks come first, since the import probe below has to start Python. Callers
    // treat any non-empty text as a reason to skip.
    if (!earDir().getChildFile ("ear").isDirectory())
        return "the EBU ADM Renderer is not at " + earDir().getFullPathName();
    if (!juce::File ("/usr/bin/python3").existsAsFile())
        return "/usr/bin/python3 is not installed";
    // Imports the same ear.cmdline.render_file module that renderWithEar() runs, so a dependency
    // missing at import shows up here as a skip and not later as a failed test.
    const auto probe = runPython ({ "-c", "import numpy, scipy, lxml, attr, yaml, six, multipledispatch, "
                                          "importlib_resources, ear.cmdline.render_file" },
                                  folder);
    return probe.exitCode == 0 ? juce::String() : "the renderer's Python modules are missing: " + probe.err;
}

// `rendered` is worth reading only when the returned exit code is 0, so callers check that first.
Run renderWithEar (const juce::File& bed, const char* system, const juce::File& rendered, const juce::File& folder)
{
    return runPython ({ "-m", "ear.cmdline.render_file", "--strict", "-s", system, bed.getFullPathName(),
                        rendered.getFullPathName() },
                      folder);
}

/** Renders `bed` to its system and checks that every file channel comes out alone on its own
    loudspeaker, unchanged, and that loudspeakers without a channel stay silent. */
void expectChannelForChannel (const juce::File& bed, const BedCase& bedCase, const juce::File& folder)
{
    // The name is the same on each call, so a later bed's render replaces the earlier one. An
    // ASSERT that fails in this helper leaves the helper alone; the calling test goes on.
    const auto rendered = folder.getChildFile ("rendered.wav");
    const auto run = renderWithEar (bed, bedCase.system, rendered, folder);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto in = readAudio (bed), out = readAudio (rendered);
    ASSERT_EQ (in.samples.getNumChannels(), (int) bedCase.fileLabels.size());
    ASSERT_EQ (out.samples.getNumChannels(), (int) bedCase.systemLabels.size());
    // The render may be longer than the bed. The channel comparison covers the bed's length, while
    // the silence check at the end covers the whole render.
    ASSERT_GE (out.samples.getNumSamples(), in.samples.getNumSamples());

    const int n = in.samples.getNumSamples();
    std::vector<bool> fed (bedCase.systemLabels.size(), false);
    for (size_t c = 0; c < bedCase.fileLabels.size(); ++c)
    {
        const auto label = juce::String (bedCase.fileLabels[c]);
        // Looks the loudspeaker up by label, so its position in `systemLabels` is the channel to
        // read from the render.
        const auto at = std::find_if (bedCase.systemLabels.begin(), bedCase.systemLabels.end(),
                                      [&] (const char* s) { return label == s; });
        // Must stop here for an unknown label, because the index taken from `at` would otherwise
        // lie past the last channel.
        ASSERT_NE (at, bedCase.systemLabels.end()) << label;
        const auto speaker = (int) (at - bedCase.systemLabels.begin());
        fed[(size_t) speaker] = true;

        // The copy holds just the first n samples of this loudspeaker, so whatever the renderer
        // adds after the bed's end takes no part in the comparison.
        juce::AudioBuffer<float> loudspeaker (1, n);
        loudspeaker.copyFrom (0, 0, out.samples, speaker, 0, n);
        EXPECT_LE (maxDifference (loudspeaker, 0, in.samples.getReadPointer ((int) c)), kMinus90dB)
            << "file channel " << c << " on " << label;
    }
    // With the beds above, this finds work for 7.1.2 alone: its ten channels leave U+135 and U-135
    // unfed. The other layouts feed each loudspeaker of their system.
    for (size_t s = 0; s < fed.size(); ++s)
    {
        if (!fed[s])
        {
            EXPECT_LE (out.samples.getMagnitude ((int) s, 0, out.samples.getNumSamples()), kMinus90dB)
                << bedCase.systemLabels[s] << " has no channel and stays silent";
        }
    }
}

/** The chunk IDs of a RIFF or RF64 file, in order. */
juce::StringArray chunkIds (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    juce::StringArray ids;
    // Offset 12 is just past the file ID, its size and "WAVE". The condition makes sure that a
    // whole 8-byte chunk header is left to read.
    for (size_t at = 12; at + 8 <= data.getSize();)
    {
        ids.add (juce::String (static_cast<const char*> (data.getData()) + at, 4));
        const auto size = juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + at + 4);
        // The list ends with the data chunk, so chunks behind the audio would not show up in it.
        if (ids[ids.size() - 1] == "data")
            break;
        // Chunks start at even offsets: from 12, a chunk of size 3 leads to 12 + 8 + 3 + 1 = 24.
        at += 8 + size + (size & 1);
    }
    return ids;
}

// The order for files below 4 GiB. JUNK stands where the RF64 test expects ds64. IDs have four
// characters, hence the space in "fmt ".
const juce::StringArray kAdmChunks { "JUNK", "fmt ", "chna", "axml", "data" };
} // namespace

/** A different tone on every channel, written by the tool's own writer: a swapped or
    misplaced channel format shows as the wrong tone on a loudspeaker. */
TEST (AdmBed, EarPutsEveryChannelOnItsOwnLoudspeaker)
{
    const auto dir = testFolder();
    // The reason found becomes the skip message, so a skipped run says what has to be installed.
    if (const auto why = earMissing (dir); why.isNotEmpty())
        GTEST_SKIP() << why;

    for (const auto& bedCase : kBeds)
    {
        const auto layout = orvane::cli::OutputLayout::forKind (bedCase.kind);
        SCOPED_TRACE (layout.name());
        const int channels = (int) layout.channels().size();
        const int frames = 4800;

        juce::AudioBuffer<float> tones (channels, frames);
        // Channel c carries 110 + 97c Hz at half of full scale, from 110 Hz on the first channel
        // to 1177 Hz on the twelfth, so no two channels match.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                tones.setSample (
                    c, i,
                    0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 97.0 * c) * i / 48000.0));

        const auto bed = dir.getChildFile (juce::String (layout.name()) + ".wav");
        // The writer works on this stream, but the test opens and closes it.
        std::FILE* file = std::fopen (bed.getFullPathName().toRawUTF8(), "wb");
        ASSERT_NE (file, nullptr);
        orvane::cli::ExtensibleWavWriter writer (file, 48000.0, channels, layout.channelMask(),
                                                 orvane::cli::SampleFormat::int24);
        const orvane::cli::AdmBed adm (layout);
        const auto axml = adm.axml();
        // The length is passed along because the XML is a block of bytes, not a string that has to
        // end in a zero.
        EXPECT_TRUE (
            juce::String (juce::CharPointer_UTF8 ((const char*) axml.data()), axml.size())
                .contains ("<audioPackFormatIDRef>" + juce::String (bedCase.pack) + "</audioPackFormatIDRef>"));
        // Both chunks have to be added before start(), which writes the header with them in front
        // of the data.
        writer.addChunk ("chna", adm.chna());
        writer.addChunk ("axml", axml);
        // The && chain stops at the first step that fails, so nothing is written after a failed
        // start() and finish() is not called after a failed write().
        EXPECT_TRUE (writer.start (frames) && writer.write (tones.getArrayOfReadPointers(), frames) && writer.finish());
        // Closing pushes the last buffered bytes out, which has to happen before the renderer, a
        // separate process, opens the file.
        std::fclose (file);

        expectChannelForChannel (bed, bedCase, dir);
    }
}

/** What the tool writes with --adm: strict ADM, the upmix unchanged on every loudspeaker,
    and the channel layout ffprobe reads without --adm. Each reader is checked where it is installed. */
TEST (AdmOutput, EveryLayoutIsAStrictBedThatFfprobeStillReads)
{
    const auto dir = testFolder();
    const auto ffprobe = findProgram ("ffprobe");
    // Asked once and kept, because the probe may start Python each time. The test is skipped only
    // when both readers are missing; with one of them it runs that half.
    const bool withEar = earMissing (dir).isEmpty();
    if (!withEar && ffprobe.isEmpty())
        GTEST_SKIP() << "neither the EBU ADM Renderer nor ffprobe is installed";

    const auto in = dir.getChildFile ("in.wav");
    writeAudio (in, testSignal (4800));

    for (const auto& bedCase : kBeds)
    {
        // Serves as the --layout argument, the output's file name and the label in failure
        // messages.
        const auto name = juce::String (orvane::kLayoutNames[bedCase.kind]);
        SCOPED_TRACE (name);
        const auto out = dir.getChildFile (name + ".wav");
        const auto run = runTool (
            { "render", in.getFullPathName(), out.getFullPathName(), "--adm", "--layout", name, "--quiet" }, dir);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (chunkIds (out), kAdmChunks);
        // Compares the render with the channels of the bed itself, so it proves where each channel
        // goes and that it is unchanged, not that the upmix is right.
        if (withEar)
            expectChannelForChannel (out, bedCase, dir);

        if (ffprobe.isEmpty())
            continue;
        // The output options strip section wrappers and keys, leaving the bare layout name to
        // compare after trimming.
        const auto probe = runProgram (ffprobe,
                                       { "-v", "error", "-show_entries", "stream=channel_layout", "-of",
                                         "default=noprint_wrappers=1:nokey=1", out.getFullPathName() },
                                       dir);
        ASSERT_EQ (probe.exitCode, 0) << probe.err;
        // A layout can have several accepted names, and a match with any of them will do.
        const auto names = layoutCases()[(size_t) bedCase.kind].ffprobeNames;
        EXPECT_TRUE (std::find (names.begin(), names.end(), probe.out.trim()) != names.end()) << probe.out;
    }
}

TEST (AdmOutput, BatchModeWritesEveryFileAsABed)
{
    const auto dir = testFolder();
    const auto a = dir.getChildFile ("a.wav"), b = dir.getChildFile ("b.wav");
    writeAudio (a, testSignal (4800));
    writeAudio (b, testSignal (2400));
    const auto outDir = dir.getChildFile ("out");
    ASSERT_TRUE (outDir.createDirectory());

    const auto run = runTool ({ "render", a.getFullPathName(), b.getFullPathName(), "--output-dir",
                                outDir.getFullPathName(), "--adm", "--layout", "7.1", "--bits", "16", "--quiet" },
                              dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    // The expected names are the input's name, the layout and ".wav", placed in the output folder.
    for (const auto* output : { "a.7.1.wav", "b.7.1.wav" })
    {
        SCOPED_TRACE (output);
        EXPECT_EQ (chunkIds (outDir.getChildFile (output)), kAdmChunks);
        if (earMissing (dir).isEmpty())
        {
            // Here it is enough that the renderer accepts the file in 0+7+0, the system kBeds
            // gives for 7.1. Where the channels land is left to the test above.
            const auto rendered = dir.getChildFile ("rendered.wav");
            const auto ear = renderWithEar (outDir.getChildFile (output), "0+7+0", rendered, dir);
            EXPECT_EQ (ear.exitCode, 0) << ear.err;
        }
    }
}

/** Past 4 GiB the header turns RF64: ds64 first, then fmt, chna, axml and data. The header
    is written for a length the file then gets as a hole, so nothing large is written. */
TEST (AdmBed, Rf64HeaderKeepsTheBedChunksReadable)
{
    const auto dir = testFolder();
    const auto layout = orvane::cli::OutputLayout::forKind (orvane::Layout714);
    const orvane::cli::AdmBed adm (layout);
    // 12 channels of 3 bytes make 36 bytes a frame, so the audio is 4,320,000,000 bytes, just
    // above the 4,294,967,295 that a 32-bit size can hold.
    const std::int64_t frames = 120'000'000; // 36 bytes a frame: about 4.3 GB
    const std::uint64_t dataBytes = (std::uint64_t) frames * 36;

    const auto bed = dir.getChildFile ("large.wav");
    std::FILE* file = std::fopen (bed.getFullPathName().toRawUTF8(), "wb");
    ASSERT_NE (file, nullptr);
    orvane::cli::ExtensibleWavWriter writer (file, 48000.0, 12, layout.channelMask(), orvane::cli::SampleFormat::int24);
    writer.addChunk ("chna", adm.chna());
    writer.addChunk ("axml", adm.axml());
    // Neither write() nor finish() follows, so the checks below see exactly what start() wrote for
    // the promised length.
    ASSERT_TRUE (writer.start (frames));
    // ftruncate() acts on the descriptor and knows nothing of bytes still in the stream's buffer,
    // so the header has to be flushed first.
    ASSERT_EQ (std::fflush (file), 0);
    const auto headerSize = (std::uint64_t) std::ftell (file);
    // Lengthening the file this way makes the added part read as zeros, so the readers below find
    // a file of the full promised length.
    ASSERT_EQ (ftruncate (fileno (file), (off_t) (headerSize + dataBytes)), 0);
    std::fclose (file);

    juce::MemoryBlock header;
    {
        juce::FileInputStream stream (bed);
        ASSERT_TRUE (stream.openedOk());
        // Reads the header alone; loading the whole file would take over 4 GB of memory.
        stream.readIntoMemoryBlock (header, (ssize_t) headerSize);
    }
    const auto* bytes = static_cast<const char*> (header.getData());
    const auto u32 = [bytes] (size_t at)
    {
        return juce::ByteOrder::littleEndianInt (bytes + at);
    };
    const auto u64 = [bytes] (size_t at)
    {
        return juce::ByteOrder::littleEndianInt64 (bytes + at);
    };

    EXPECT_EQ (juce::String (bytes, 4), "RF64");
    EXPECT_EQ (u32 (4), 0xffffffffu);
    ASSERT_EQ (juce::String (bytes + 12, 4), "ds64");
    // The ds64 body starts at 20, after the 12-byte file header and its own 8-byte chunk header.
    // The RIFF size leaves out the file's first 8 bytes, hence the -8.
    EXPECT_EQ (u64 (20), headerSize + dataBytes - 8) << "RIFF size";
    EXPECT_EQ (u64 (28), dataBytes);
    EXPECT_EQ (u64 (36), (std::uint64_t) frames);
    EXPECT_EQ (u32 (44), 0u) << "no table: chna and axml fit their 32-bit sizes";

    juce::StringArray ids;
    size_t at = 12;
    // The data chunk's header fills the last 8 bytes of the block, so the step after it ends the
    // loop.
    while (at + 8 <= headerSize)
    {
        ids.add (juce::String (bytes + at, 4));
        at += 8 + u32 (at + 4) + (u32 (at + 4) & 1);
    }
    EXPECT_EQ (ids, juce::StringArray ({ "ds64", "fmt ", "chna", "axml", "data" }));
    EXPECT_EQ (u32 (headerSize - 4), 0xffffffffu) << "the data size lives in ds64";

    // The renderer reads the whole structure, and the length, from the header alone.
    if (earMissing (dir).isEmpty())
    {
        // Prints the length in frames, the number of track UIDs and the first object's pack ID, so
        // the expected line is "120000000 12 AP_00010017".
        const auto read = runPython (
            { "-c",
              "import sys\nfrom ear.fileio import openBw64Adm\n"
              "with openBw64Adm(sys.argv[1]) as f:\n"
              "    print(len(f._bw64), len(f.adm.audioTrackUIDs), f.adm.audioObjects[0].audioPackFormats[0].id)",
              bed.getFullPathName() },
            dir);
        EXPECT_EQ (read.exitCode, 0) << read.err;
        EXPECT_EQ (read.out.trim(), juce::String (frames) + " 12 AP_00010017");
    }

    if (const auto ffprobe = findProgram ("ffprobe"); ffprobe.isNotEmpty())
    {
        // Two values are asked for, so unlike in the --adm test the keys are kept and each value
        // is found by its key.
        const auto probe = runProgram (ffprobe,
                                       { "-v", "error", "-show_entries", "stream=channel_layout,duration_ts", "-of",
                                         "default=noprint_wrappers=1", bed.getFullPathName() },
                                       dir);
        EXPECT_EQ (probe.exitCode, 0) << probe.err;
        const auto names = layoutCases()[orvane::Layout714].ffprobeNames;
        // Takes the text between "channel_layout=" and the end of that line.
        const auto reported = probe.out.fromFirstOccurrenceOf ("channel_layout=", false, false)
                                  .upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (std::find (names.begin(), names.end(), reported) != names.end()) << probe.out;
        EXPECT_TRUE (probe.out.contains ("duration_ts=" + juce::String (frames))) << probe.out;
    }

    bed.deleteFile();
}
