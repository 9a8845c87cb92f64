// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include "output/ExtensibleWavWriter.h"

#include <filesystem>

namespace
{
using namespace toolharness;

constexpr const char* kDefaultSofa = "/usr/share/libmysofa/default.sofa";

#define SKIP_WITHOUT_SOFA()                                                                                            \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!std::filesystem::exists (kDefaultSofa))                                                                   \
        {                                                                                                              \
            GTEST_SKIP() << kDefaultSofa << " is missing";                                                             \
        }                                                                                                              \
    } while (false)

// The preview has the bed's rate and length, is stereo at the bed's bits, is measured in the
// summary and report, and the binaural command makes the same preview from the bed file.
TEST (BinauralRender, PreviewBesideTheBedAndFromTheBedFile)
{
    SKIP_WITHOUT_SOFA();
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav"), bed = dir.getChildFile ("bed.wav"),
               preview = dir.getChildFile ("p.wav"), again = dir.getChildFile ("again.wav"),
               report = dir.getChildFile ("r.json");
    writeAudio (in, testSignal (30000, 44100.0), 44100.0);

    const auto run = runTool ({ "render", in.getFullPathName(), bed.getFullPathName(), "--layout", "7.1.2", "--bits",
                                "32f", "--binaural", preview.getFullPathName(), "--report", report.getFullPathName() },
                              dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("Headphone preview p.wav: ")) << run.out;

    const auto heard = readAudio (preview);
    EXPECT_EQ (heard.samples.getNumChannels(), 2);
    EXPECT_EQ (heard.samples.getNumSamples(), 30000);
    EXPECT_EQ (heard.sampleRate, 44100.0);
    EXPECT_TRUE (heard.isFloat);
    EXPECT_EQ (channelMask (preview), 0x3);
    EXPECT_GT (heard.samples.getRMSLevel (0, 0, 30000), 0.01f);

    const auto json = juce::JSON::parse (report);
    EXPECT_EQ (json["binaural"]["file"].toString(), preview.getFullPathName());
    EXPECT_TRUE (json["binaural"]["integratedLufs"].isDouble());
    // This signal is loud enough to take the preview over 0 dBTP, which is reported, not limited.
    EXPECT_GT ((double) json["binaural"]["truePeakDbtp"], 0.0);
    EXPECT_TRUE (run.err.contains ("warning: the headphone preview's true peak is ")) << run.err;

    const auto fromFile =
        runTool ({ "binaural", bed.getFullPathName(), again.getFullPathName(), "--bits", "32f" }, dir);
    ASSERT_EQ (fromFile.exitCode, 0) << fromFile.err;
    EXPECT_TRUE (again.hasIdenticalContentTo (preview));
}

// A full-scale square takes the preview far over full scale: every sample written at the
// largest 24-bit value is counted, in the summary, the JSON and the page, and warned of.
TEST (BinauralRender, ClippedPreviewSamplesAreCountedAndWarned)
{
    SKIP_WITHOUT_SOFA();
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("square.wav"), bed = dir.getChildFile ("bed.wav"),
               preview = dir.getChildFile ("p.wav"), report = dir.getChildFile ("r.json"),
               page = dir.getChildFile ("r.html");
    juce::AudioBuffer<float> square (2, 48000);
    for (int i = 0; i < square.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            square.setSample (c, i, i % 48 < 24 ? 1.0f : -1.0f);
    writeAudio (in, square);

    const auto run =
        runTool ({ "render", in.getFullPathName(), bed.getFullPathName(), "--binaural", preview.getFullPathName(),
                   "--report", report.getFullPathName(), "--report-html", page.getFullPathName() },
                 dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto heard = readAudio (preview);
    juce::int64 atFullScale = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < heard.samples.getNumSamples(); ++i)
            atFullScale += std::abs (heard.samples.getSample (c, i)) >= 8388607.0f / 8388608.0f;
    ASSERT_GT (atFullScale, 0);

    const auto json = juce::JSON::parse (report);
    EXPECT_EQ ((juce::int64) json["binaural"]["clippedSamples"], atFullScale);
    const auto counted = juce::String (atFullScale) + " samples";
    EXPECT_TRUE (run.out.contains ("Headphone preview p.wav: ") &&
                 run.out.fromFirstOccurrenceOf ("Headphone preview p.wav: ", false, false)
                     .upToFirstOccurrenceOf ("\n", false, false)
                     .endsWith (counted + " clipped"))
        << run.out;
    EXPECT_TRUE (run.err.contains ("warning: " + counted + " of the headphone preview clipped")) << run.err;
    EXPECT_TRUE (page.loadFileAsString().contains (counted + " clipped by the headphone preview's format"));

    // The binaural command counts its preview too; the bed it reads was clipped, so its count differs.
    const auto again = dir.getChildFile ("again.wav");
    const auto fromFile = runTool ({ "binaural", bed.getFullPathName(), again.getFullPathName() }, dir);
    ASSERT_EQ (fromFile.exitCode, 0) << fromFile.err;
    EXPECT_TRUE (fromFile.out.contains (" samples clipped\n")) << fromFile.out;
    EXPECT_TRUE (fromFile.err.contains (" samples of the headphone preview clipped")) << fromFile.err;
}

// A bed's layout is read from its channel mask, and so is where its speakers stand: a 5.1 may
// carry its surrounds as the back pair, as ffmpeg's default 5.1 does.
TEST (BinauralRender, BedLayoutIsReadFromItsChannelMask)
{
    SKIP_WITHOUT_SOFA();
    struct Case
    {
        std::uint32_t mask;
        int channels;
        const char* read; // in the summary; nullptr: refused
    };
    const Case cases[] = {
        { 0x60F, 6, "(5.1 from channel mask 0x60F, 48000 Hz" },
        { 0x3F, 6, "(5.1 from channel mask 0x3F, surrounds BL/BR at +-120 degrees, 48000 Hz" },
        { 0x63F, 8, "(7.1 from channel mask 0x63F, 48000 Hz" },
        { 0x563F, 10, "(7.1.2 from channel mask 0x563F, 48000 Hz" },
        { 0x2D63F, 12, "(7.1.4 from channel mask 0x2D63F, 48000 Hz" },
        { 0x503F, 8, nullptr }, // 5.1.2 with back surrounds: no layout of ours
    };

    const auto dir = testFolder();
    const auto previewOf = [&dir] (std::uint32_t mask, int channels)
    {
        juce::AudioBuffer<float> tones (channels, 4800);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 4800; ++i)
                tones.setSample (c, i, 0.2f * (float) std::sin (0.01 * (c + 1) * i));
        const auto bed = dir.getChildFile ("bed.wav"),
                   preview = dir.getChildFile (juce::String::toHexString ((int) mask) + ".wav");
        std::FILE* file = std::fopen (bed.getFullPathName().toRawUTF8(), "wb");
        orvane::cli::ExtensibleWavWriter writer (file, 48000.0, channels, mask, orvane::cli::SampleFormat::int24);
        EXPECT_TRUE (writer.start (4800) && writer.write (tones.getArrayOfReadPointers(), 4800) && writer.finish());
        std::fclose (file);
        return std::pair (runTool ({ "binaural", bed.getFullPathName(), preview.getFullPathName() }, dir), preview);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.mask));
        const auto [run, preview] = previewOf (c.mask, c.channels);
        if (c.read == nullptr)
        {
            EXPECT_EQ (run.exitCode, 1);
            EXPECT_TRUE (run.err.contains ("has the channel mask 0x503f with 8 channels, which is not 5.1")) << run.err;
            EXPECT_FALSE (preview.exists());
            continue;
        }
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.out.contains (c.read)) << run.out;
    }
    EXPECT_FALSE (dir.getChildFile ("3f.wav").hasIdenticalContentTo (dir.getChildFile ("60f.wav")))
        << "back surrounds stand further back than side ones";
}

TEST (BinauralRender, BatchWritesAPreviewBesideEachBed)
{
    SKIP_WITHOUT_SOFA();
    const auto dir = testFolder();
    const auto out = dir.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    for (const auto* name : { "a.wav", "b.wav" })
        writeAudio (dir.getChildFile (name), testSignal (4800));
    const auto run =
        runTool ({ "render", dir.getChildFile ("a.wav").getFullPathName(), dir.getChildFile ("b.wav").getFullPathName(),
                   "--output-dir", out.getFullPathName(), "--binaural", "--layout", "5.1", "--quiet" },
                 dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (strayFiles (out, { "a.5.1.wav", "a.binaural.wav", "b.5.1.wav", "b.binaural.wav" }).isEmpty());
    EXPECT_EQ (readAudio (out.getChildFile ("b.binaural.wav")).samples.getNumSamples(), 4800);
}
} // namespace
