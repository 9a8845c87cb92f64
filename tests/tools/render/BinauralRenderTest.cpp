// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include "output/ExtensibleWavWriter.h"

#include <ebur128.h>

#include <filesystem>

namespace
{
using namespace toolharness;

// Checks the stereo headphone preview, made either beside a bed by render --binaural or from a bed
// file by the binaural command. The tests make a signal, run the tool, then read the preview back
// and compare it with the summary, the warnings and the JSON report. For the level tests
// loudnessOf() measures files independently of the tool's own figures, and speechLike() supplies a
// signal that can be matched without limiting. Tests are skipped where this file is not installed.
constexpr const char* kDefaultSofa = "/usr/share/libmysofa/default.sofa";

// Has to be a macro: GTEST_SKIP() returns from the function it stands in, so inside a helper it
// would leave the helper and the test would go on. The do-while makes it a single statement that
// takes a semicolon.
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

    // A float bed holds the samples without rounding them to integers, which the byte comparison
    // with the second command at the end depends on.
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
    // Bits 0x1 and 0x2, front left and front right.
    EXPECT_EQ (channelMask (preview), 0x3);
    // A silent file would pass the checks of its format, so the level is tested too.
    EXPECT_GT (heard.samples.getRMSLevel (0, 0, 30000), 0.01f);

    const auto json = juce::JSON::parse (report);
    EXPECT_EQ (json["binaural"]["file"].toString(), preview.getFullPathName());
    // Requires a JSON number; a null or a string would fail.
    EXPECT_TRUE (json["binaural"]["integratedLufs"].isDouble());
    // This signal is loud enough to take the preview over 0 dBTP, which is reported, not limited.
    EXPECT_GT ((double) json["binaural"]["truePeakDbtp"], 0.0);
    EXPECT_TRUE (run.err.contains ("warning: the headphone preview's true peak is ")) << run.err;

    const auto fromFile =
        runTool ({ "binaural", bed.getFullPathName(), again.getFullPathName(), "--bits", "32f" }, dir);
    ASSERT_EQ (fromFile.exitCode, 0) << fromFile.err;
    // Compares whole files, so the header has to agree as well as the audio.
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
    // Each period is 24 samples at +1 and 24 at -1, so the signal never leaves full scale.
    for (int i = 0; i < square.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            square.setSample (c, i, i % 48 < 24 ? 1.0f : -1.0f);
    writeAudio (in, square);

    const auto run =
        runTool ({ "render", in.getFullPathName(), bed.getFullPathName(), "--binaural", preview.getFullPathName(),
                   "--report", report.getFullPathName(), "--report-html", page.getFullPathName() },
                 dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    // The expected count is taken from the written file itself and not from anything the tool
    // says.
    const auto heard = readAudio (preview);
    juce::int64 atFullScale = 0;
    // The largest positive 24-bit value is 8388607 of 8388608, just under 1.0, while the most
    // negative is exactly -1.0. Taking the absolute value against the smaller limit catches both
    // ends.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < heard.samples.getNumSamples(); ++i)
            atFullScale += std::abs (heard.samples.getSample (c, i)) >= 8388607.0f / 8388608.0f;
    // Without a clipped sample the comparisons below would prove nothing.
    ASSERT_GT (atFullScale, 0);

    const auto json = juce::JSON::parse (report);
    EXPECT_EQ ((juce::int64) json["binaural"]["clippedSamples"], atFullScale);
    const auto counted = juce::String (atFullScale) + " samples";
    // Cuts out just the preview's line, so that a count printed for the bed on another line cannot
    // satisfy the check.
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
    // Only the wording is checked, because the number for this second preview is not worked out
    // here.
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
        // Equals the number of bits set in mask. For instance 0x60F has four bits in 0x00F and two
        // in 0x600, which makes 6.
        int channels;
        const char* read; // in the summary; nullptr: refused
    };
    // 0x3F and 0x60F share the four front bits and differ in the pair for the surrounds, 0x30 at
    // the back or 0x600 at the side. 0x63F has both pairs. Adding 0x5000 gives two height
    // channels, and 0x2D000 gives four.
    const Case cases[] = {
        { 0x60F, 6, "(5.1 from channel mask 0x60F, 48000 Hz" },
        { 0x3F, 6, "(5.1 from channel mask 0x3F, surrounds BL/BR at +-120 degrees, 48000 Hz" },
        { 0x63F, 8, "(7.1 from channel mask 0x63F, 48000 Hz" },
        { 0x563F, 10, "(7.1.2 from channel mask 0x563F, 48000 Hz" },
        { 0x2D63F, 12, "(7.1.4 from channel mask 0x2D63F, 48000 Hz" },
        { 0x503F, 8, nullptr }, // 5.1.2 with back surrounds: no layout of ours
    };

    const auto dir = testFolder();
    // Writes the bed with the writer class directly, so that any mask can be set, including one
    // the tool refuses. Returns the finished run and the path where its preview should be.
    const auto previewOf = [&dir] (std::uint32_t mask, int channels)
    {
        juce::AudioBuffer<float> tones (channels, 4800);
        // Gives each channel its own frequency, in steps of 0.01 radians per sample, so that a
        // channel placed at the wrong speaker changes the preview.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 4800; ++i)
                tones.setSample (c, i, 0.2f * (float) std::sin (0.01 * (c + 1) * i));
        // The bed is overwritten by each call, but the preview is named after the mask, such as
        // 3f.wav, so that two of them can be compared after the loop.
        const auto bed = dir.getChildFile ("bed.wav"),
                   preview = dir.getChildFile (juce::String::toHexString ((int) mask) + ".wav");
        std::FILE* file = std::fopen (bed.getFullPathName().toRawUTF8(), "wb");
        orvane::cli::ExtensibleWavWriter writer (file, 48000.0, channels, mask, orvane::cli::SampleFormat::int24);
        // The order is fixed: start() is told the length, write() has to supply just that many
        // frames, and finish() comes last. The && stops at the first step that fails.
        EXPECT_TRUE (writer.start (4800) && writer.write (tones.getArrayOfReadPointers(), 4800) && writer.finish());
        // Closed before the tool starts, so that data still buffered in the stream is in the file
        // when it reads it.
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
            // A refused bed must not leave an empty or partial preview.
            EXPECT_FALSE (preview.exists());
            continue;
        }
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.out.contains (c.read)) << run.out;
    }
    // Both beds hold the same six tones in the same order, so only the mask can make the previews
    // differ. Identical files would mean that the surrounds' position was ignored.
    EXPECT_FALSE (dir.getChildFile ("3f.wav").hasIdenticalContentTo (dir.getChildFile ("60f.wav")))
        << "back surrounds stand further back than side ones";
}

/** A file's integrated loudness and true peak by libebur128, every channel weighted 1. */
struct Loudness
{
    double lufs, dbtp;
};

// The true peak is the highest of the channels, while the loudness is one figure for the whole
// programme.
Loudness loudnessOf (const juce::File& file)
{
    const auto audio = readAudio (file);
    const int channels = audio.samples.getNumChannels(), n = audio.samples.getNumSamples();
    auto* state = ebur128_init ((unsigned) channels, (unsigned long) audio.sampleRate,
                                EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    // The library takes interleaved samples: channel c of frame i goes to i * channels + c, so the
    // right channel of stereo frame 3 is at 7.
    std::vector<float> frames ((size_t) (channels * n));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            frames[(size_t) (i * channels + c)] = audio.samples.getSample (c, i);
    ebur128_add_frames_float (state, frames.data(), (size_t) n);
    // -300 is also what the 1.0e-15 floor below comes to in decibels, so digital silence reads
    // -300 and not minus infinity.
    Loudness result { 0.0, -300.0 };
    ebur128_loudness_global (state, &result.lufs);
    for (int c = 0; c < channels; ++c)
    {
        double peak = 0.0;
        ebur128_true_peak (state, (unsigned) c, &peak);
        result.dbtp = std::max (result.dbtp, 20.0 * std::log10 (std::max (peak, 1.0e-15)));
    }
    ebur128_destroy (&state);
    return result;
}

/** A voice in the middle, as speech is: a pulse train whose pitch drifts, through formants that
    move from syllable to syllable, in syllables and pauses, peak-normalised as speech often is. */
juce::AudioBuffer<float> speechLike (int seconds)
{
    const double rate = 48000.0, pi = juce::MathConstants<double>::pi;
    const int n = seconds * (int) rate;
    const double vowels[][3] = { { 730, 1090, 2440 }, { 270, 2290, 3010 }, { 570, 840, 2410 }, { 440, 1020, 2240 } };
    std::vector<double> voice ((size_t) n, 0.0);
    // state keeps the last two outputs of each of the three resonators, newest first. It is not
    // reset between syllables, so the resonators go on ringing as their frequencies change.
    double phase = 0.0, state[3][2] = {};
    // The fixed seed gives the same signal, and so the same loudness, in every run.
    juce::Random random (3);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        // Syllables last a quarter of a second. At t = 2.1 this is number 8, and within is 0.1 /
        // 0.25 = 0.4.
        const int syllable = (int) (t / 0.25);
        const double within = std::fmod (t, 0.25) / 0.25;
        // One syllable in nine is silent, the first from 2.0 to 2.25 seconds.
        const bool pause = syllable % 9 == 8;
        // The squared sine starts and ends each syllable at zero, so syllables join without a
        // click.
        const double envelope = pause ? 0.0 : std::pow (std::sin (pi * within), 2.0);
        // Counted in cycles and added up sample by sample, so the pitch can drift between 90 and
        // 150 Hz without a jump in the waveform.
        phase += (120.0 + 30.0 * std::sin (2.0 * pi * 0.7 * t)) / rate;
        // A single-sample pulse each time a cycle completes, over noise of at most 0.01 either
        // way. The next line keeps the fraction beyond 1, which holds the average pitch exact.
        const double excitation = (phase >= 1.0 ? 1.0 : 0.0) + 0.02 * (random.nextDouble() - 0.5);
        phase -= std::floor (phase);
        double sum = 0.0;
        for (int f = 0; f < 3; ++f)
        {
            // The radius comes to about 0.9948. It must stay below 1, or the feedback below would
            // grow without limit.
            const double hz = vowels[syllable % 4][f], radius = std::exp (-pi * 80.0 / rate);
            const double y = excitation + 2.0 * radius * std::cos (2.0 * pi * hz / rate) * state[f][0] -
                             radius * radius * state[f][1];
            // The older output has to be moved down before the newest overwrites it.
            state[f][1] = state[f][0];
            state[f][0] = y;
            // The higher resonances are weaker, at a half and a third of the first.
            sum += y / (f + 1);
        }
        voice[(size_t) i] = envelope * sum;
    }
    // Compares by size but returns the signed sample, hence the abs() where it is used as a
    // divisor. It needs at least one sample, so seconds must be above 0.
    const double peak = *std::max_element (voice.begin(), voice.end(), [] (double a, double b)
                                           { return std::abs (a) < std::abs (b); });
    juce::AudioBuffer<float> audio (2, n);
    // Both channels get the same samples, which puts the voice in the middle, with its peak at
    // 0.99.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            audio.setSample (c, i, (float) (0.99 * voice[(size_t) i] / std::abs (peak)));
    return audio;
}

// --binaural-level match gives the preview the input's integrated loudness and keeps its true
// peak at or under -1 dBTP, which the level rule takes over it; a full-scale sine leaves no room
// for both, and its true peak comes first. The binaural command matches a bed's own loudness.
TEST (BinauralRender, MatchedPreviewTakesTheInputsLoudnessUnderMinusOneDbtp)
{
    SKIP_WITHOUT_SOFA();
    const auto dir = testFolder();
    juce::AudioBuffer<float> noise (2, 48000 * 5), sine (2, 48000 * 5);
    juce::Random random (11);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
        {
            // Two uniform numbers added and centred give noise that favours small values and stays
            // within -0.5 to 0.5.
            noise.setSample (c, i, 0.5f * (random.nextFloat() + random.nextFloat() - 1.0f));
            // 997 shares no factor with 48000, so the samples fall on ever new points of the wave
            // and come very close to its peak.
            sine.setSample (c, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / 48000.0));
        }
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        // Wider for the sine, whose loudness has to give way to the peak ceiling.
        double lufsWithin;
        bool limited; // at the input's loudness, the preview would peak over the ceiling
    } cases[] = { { "speech", speechLike (5), 0.5, false }, { "noise", noise, 0.5, true }, { "sine", sine, 2.0, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = dir.getChildFile (c.name);
        ASSERT_TRUE (folder.createDirectory());
        const auto in = folder.getChildFile ("in.wav"), bed = folder.getChildFile ("bed.wav"),
                   ruled = folder.getChildFile ("ruled.wav"), matched = folder.getChildFile ("matched.wav");
        writeAudio (in, c.audio);
        // Float output keeps peaks above full scale, which an integer format would clip and so
        // spoil the figures taken from this preview.
        const auto rule = runTool ({ "render", in.getFullPathName(), bed.getFullPathName(), "--binaural",
                                     ruled.getFullPathName(), "--quiet", "--bits", "32f" },
                                   dir);
        // Runs without --quiet, since the summary line is checked below.
        const auto match = runTool ({ "render", in.getFullPathName(), bed.getFullPathName(), "--binaural",
                                      matched.getFullPathName(), "--binaural-level", "match" },
                                    dir);
        ASSERT_EQ (rule.exitCode, 0) << rule.err;
        ASSERT_EQ (match.exitCode, 0) << match.err;
        EXPECT_TRUE (match.out.contains (", matched to the input at ")) << match.out;
        EXPECT_TRUE (strayFiles (folder, { "in.wav", "bed.wav", "ruled.wav", "matched.wav" }).isEmpty());

        const auto input = loudnessOf (in), preview = loudnessOf (matched);
        const auto ruledFigures = loudnessOf (ruled);
        // Checks that each signal tests what it is meant to. The ruled preview's peak, moved by
        // the gain that would match the loudness, is where the peak would land without limiting.
        // With a peak of -6, an input at -14 and a ruled preview at -20, that is -6 - 14 + 20 = 0,
        // over the ceiling of -1.
        EXPECT_EQ (ruledFigures.dbtp + input.lufs - ruledFigures.lufs > -1.0, c.limited);
        EXPECT_NEAR (preview.lufs, input.lufs, c.lufsWithin);
        EXPECT_LE (preview.dbtp, -1.0);

        if (juce::String (c.name) == "sine")
        {
            // Here the target is the bed's loudness and not that of in.wav, so only the ceiling is
            // checked.
            const auto again = folder.getChildFile ("again.wav");
            const auto fromBed = runTool (
                { "binaural", bed.getFullPathName(), again.getFullPathName(), "--binaural-level", "match" }, dir);
            ASSERT_EQ (fromBed.exitCode, 0) << fromBed.err;
            EXPECT_LE (loudnessOf (again).dbtp, -1.0);
        }
    }
}

// The level rule stays the default: naming it writes the same bytes as leaving it out.
TEST (BinauralRender, LevelRuleIsTheDefault)
{
    SKIP_WITHOUT_SOFA();
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav"), bed = dir.getChildFile ("bed.wav");
    writeAudio (in, testSignal (9600));
    // The empty string leaves the option out and writes p.wav; the other names the rule and writes
    // prule.wav.
    for (const auto* level : { "", "rule" })
    {
        juce::StringArray args { "render", in.getFullPathName(), bed.getFullPathName(), "--quiet", "--binaural",
                                 dir.getChildFile (juce::String ("p") + level + ".wav").getFullPathName() };
        if (*level != 0)
            args.addArray ({ "--binaural-level", level });
        ASSERT_EQ (runTool (args, dir).exitCode, 0);
    }
    EXPECT_TRUE (dir.getChildFile ("p.wav").hasIdenticalContentTo (dir.getChildFile ("prule.wav")));
}

// In a batch --binaural takes no path. Each preview is named after its INPUT, without the layout
// that the bed's name carries: a.wav gives a.5.1.wav and a.binaural.wav.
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
    // Reads the second file's preview, to show that it has the full length of its input and not
    // just a name.
    EXPECT_EQ (readAudio (out.getChildFile ("b.binaural.wav")).samples.getNumSamples(), 4800);
}
} // namespace
