// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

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
