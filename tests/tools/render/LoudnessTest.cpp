// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include "loudness/MeterBank.h"
#include "render/LoudnessWeights.h"

#include <ebur128.h>

#include <optional>

#include <sys/stat.h>

using namespace toolharness;

namespace
{
// Renders signals with the command-line tool and checks the loudness figures, goals and warnings
// it reports. The references are libebur128, ffmpeg, and values that follow from the signal
// itself. Typically programme() makes the input, renderWithReport runs the tool and returns its
// JSON, and integratedLufs or ffmpegLoudness measures the written file afresh. wavNamesOf supplies
// the channel order by which integratedLufs picks weights and foldDown mixes, so names and file
// must belong to the same layout. The test of speaker weights feeds the meter directly, without a
// render.
const double kPi = juce::MathConstants<double>::pi;

/** Noise, low-passed as programme material is, whose level swells by 24 dB and falls back, so the
    loudness range is wide and evenly spread; over a minute or more, meters that sample the
    short-term loudness at different rates agree on the range. Band-limited, because meters differ
    on true peaks near the top of the band: on a 12 kHz sine at 45 degrees, 0.5 dB under a true
    peak of -6.02 dBTP, libebur128 reads -5.92 and ffmpeg -5.4. */
juce::AudioBuffer<float> programme (int channels = 2, float scale = 1.0f, int seconds = 12)
{
    const int n = seconds * 48000;
    juce::AudioBuffer<float> b (channels, n);
    // A fixed seed gives the same noise on every run. One generator serves all channels in turn,
    // so they differ from one another.
    juce::Random random (7);
    for (int c = 0; c < channels; ++c)
    {
        float lowPassed = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            // A one-pole low-pass: each sample moves a fifth of the way towards the new noise
            // value, which keeps the result within -1 to 1.
            lowPassed += 0.2f * (random.nextFloat() * 2 - 1 - lowPassed);
            // Rises from 0 at the start to 1 in the middle and falls back to 0.
            const double swell = 0.5 - 0.5 * std::cos (2 * kPi * i / n);
            // The gain runs from 0.05 to 0.05 * 10^1.2 = 0.79, which is the 24 dB swell. At a
            // scale of 1 the samples therefore stay below full scale.
            b.setSample (c, i, scale * (float) (0.05 * std::pow (10.0, 1.2 * swell)) * lowPassed);
        }
    }
    return b;
}

/** Integrated loudness of a file by libebur128, weighted by WAV channel name, as the renderer should:
    +1.5 dB for the side surrounds only, LFE left out, everything else (rears, heights) 1.0. */
std::optional<double> integratedLufs (const juce::File& file, const juce::StringArray& wavNames, bool dualMono = false)
{
    const auto audio = readAudio (file);
    const int channels = audio.samples.getNumChannels(), n = audio.samples.getNumSamples();
    auto* state = ebur128_init ((unsigned) channels, (unsigned long) audio.sampleRate, EBUR128_MODE_I);
    for (int c = 0; c < channels; ++c)
    {
        // Names go by the file's channel order. A name that is not listed below, or is missing,
        // gets weight 1.0; a caller may therefore pass "L" and "R" for a stereo input.
        const auto name = wavNames[c];
        // dualMono is for one-channel files: the channel counts twice, 3.01 dB louder, as when two
        // speakers play it.
        ebur128_set_channel (state, (unsigned) c,
                             dualMono                       ? EBUR128_DUAL_MONO
                             : name == "LFE"                ? EBUR128_UNUSED
                             : name == "SL" || name == "SR" ? EBUR128_Mp110
                                                            : EBUR128_Mp030);
    }
    // libebur128 takes interleaved frames: in a stereo file, frame 3 of channel 1 goes to index 3
    // * 2 + 1 = 7.
    std::vector<float> frames ((size_t) (channels * n));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            frames[(size_t) (i * channels + c)] = audio.samples.getSample (c, i);
    ebur128_add_frames_float (state, frames.data(), (size_t) n);
    double lufs = 0.0;
    ebur128_loudness_global (state, &lufs);
    ebur128_destroy (&state);
    // With no block above the gate the library gives minus infinity, which becomes an empty
    // result. Callers that dereference it directly need a signal that is long and loud enough.
    return std::isfinite (lufs) ? std::optional<double> (lufs) : std::nullopt;
}

// Reads the names from the harness's layout table, in its order. An unknown layout gives an empty
// list, with which integratedLufs would weight every channel 1.0 and foldDown would write silence.
juce::StringArray wavNamesOf (const char* layout)
{
    for (const auto& c : layoutCases())
        if (juce::String (c.name) == layout)
        {
            juce::StringArray names;
            for (const auto& channel : c.channels)
                names.add (channel.first);
            return names;
        }
    return {};
}

/** ffmpeg's ebur128 summary of a file: integrated, range, true peak (one decimal each). */
struct FfmpegLoudness
{
    double integrated = 0, range = 0, truePeak = 0;
};

// Any filters run before the meter and are joined to it as they stand, so the text has to end with
// a comma.
FfmpegLoudness ffmpegLoudness (const juce::String& ffmpeg, const juce::File& file, const juce::String& filters = {})
{
    const auto run = runProgram (ffmpeg,
                                 { "-nostats", "-nostdin", "-hide_banner", "-i", file.getFullPathName(), "-af",
                                   filters + "ebur128=peak=true", "-f", "null", "-" },
                                 file.getParentDirectory());
    EXPECT_EQ (run.exitCode, 0) << run.err;
    // The filter's running readings use the same labels, so the search starts after the last
    // "Summary:".
    const auto summary = run.err.fromLastOccurrenceOf ("Summary:", false, false);
    const auto value = [&] (const char* key)
    {
        // Takes the first match after the heading and skips the padding before the number. A
        // missing label reads as 0.
        return summary.fromFirstOccurrenceOf (key, false, false).trimStart().getDoubleValue();
    };
    return { value ("I:"), value ("LRA:"), value ("Peak:") };
}

juce::var renderWithReport (const juce::File& dir, const juce::File& in, const juce::File& out,
                            const juce::StringArray& extra)
{
    // Named after the output, so renders to different files in one folder keep separate reports.
    const auto json = dir.getChildFile (out.getFileNameWithoutExtension() + ".json");
    // 32-bit float output keeps peaks above full scale and adds no integer rounding, so the file
    // can be measured as closely as the report.
    juce::StringArray args { "render", in.getFullPathName(), out.getFullPathName(),  "--bits",
                             "32f",    "--report",           json.getFullPathName(), "--quiet" };
    args.addArray (extra);
    const auto run = runTool (args, dir);
    EXPECT_EQ (run.exitCode, 0) << run.err;
    return juce::JSON::parse (json);
}

/** The output folded to stereo as the report describes it, written as a float WAV. */
juce::File foldDown (const juce::File& rendered, const juce::StringArray& wavNames)
{
    const auto audio = readAudio (rendered);
    const int n = audio.samples.getNumSamples();
    juce::AudioBuffer<float> folded (2, n);
    // A new AudioBuffer's samples are not initialised, and the channels below are added to what is
    // there.
    folded.clear();
    // About 0.707, or -3.01 dB, for every channel folded in except the two fronts.
    const float g = (float) std::sqrt (0.5);
    for (int c = 0; c < wavNames.size(); ++c)
    {
        const auto name = wavNames[c];
        const bool front = name == "FL" || name == "FR";
        if (name == "LFE")
            continue;
        // The last letter of the name gives the side, and the centre goes to both. For 5.1 the
        // left side becomes FL + 0.707 FC + 0.707 SL.
        if (name == "FC" || name.endsWith ("L"))
            folded.addFrom (0, 0, audio.samples, c, 0, n, front ? 1.0f : g);
        if (name == "FC" || name.endsWith ("R"))
            folded.addFrom (1, 0, audio.samples, c, 0, n, front ? 1.0f : g);
    }
    // Gets a name of its own beside the render, which stays as it was for further measuring.
    const auto file = rendered.getSiblingFile (rendered.getFileNameWithoutExtension() + ".fold.wav");
    writeAudio (file, folded);
    return file;
}

// A stereo file, a 5.1 render and its fold-down, where ffmpeg and BS.1770-4 weight alike; both take
// the short-term loudness at 10 Hz for the range, which over a minute agrees within ffmpeg's decimal.
TEST (Loudness, AgreesWithFfmpegOnStereoFiveOneAndFoldDown)
{
    const auto ffmpeg = findProgram ("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";

    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    writeAudio (in, programme (2, 1.0f, 60));
    const auto report = renderWithReport (dir, in, out, { "--layout", "5.1" });

    // The third pair sets the report's fold-down figures against a fold-down made here from the
    // written file, so it tests the mixing rule as well as the meter.
    const std::pair<juce::var, juce::File> signals[] = { { report["input"]["loudness"], in },
                                                         { report["output"]["loudness"], out },
                                                         { report["foldDown"]["loudness"],
                                                           foldDown (out, wavNamesOf ("5.1")) } };
    for (const auto& [ours, file] : signals)
    {
        SCOPED_TRACE (file.getFileName());
        const auto theirs = ffmpegLoudness (ffmpeg, file);
        EXPECT_NEAR ((double) ours["integratedLufs"], theirs.integrated, 0.1);
        EXPECT_NEAR ((double) ours["rangeLu"], theirs.range, 0.1);
        // Wider than the others, since true-peak meters interpolate with different filters.
        EXPECT_NEAR ((double) ours["truePeakDbtp"], theirs.truePeak, 0.2);
        // On a steady signal any two meters would agree on a range near 0.
        EXPECT_GT ((double) ours["rangeLu"], 3.0) << "the fixture's levels must spread";
        EXPECT_GE ((double) ours["maxShortTermLufs"], (double) ours["integratedLufs"]);
        EXPECT_GE ((double) ours["maxMomentaryLufs"], (double) ours["maxShortTermLufs"]);
    }
}

// Figures that follow from the signal alone: the calibration tone, and a tone whose peaks fall
// between its samples.
TEST (Loudness, KnownSignalsGiveKnownFigures)
{
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav");
    struct Case
    {
        // Frequency in Hz, phase in radians, and amplitude as a linear peak value.
        double frequency, phase, amplitude;
        // The key in the report's loudness object that this case checks; the other figures are
        // left alone.
        const char* figure;
        double expected;
    };
    // A 997 Hz sine at -23 dBFS in both channels reads -23 LUFS; a 4 kHz sine sampled 15 degrees
    // off its crests peaks 0.29 dB above its samples.
    const Case cases[] = { { 997.0, 0.0, std::pow (10.0, -23.0 / 20.0), "integratedLufs", -23.0 },
                           { 4000.0, kPi / 12, 0.5, "truePeakDbtp", -6.02 } };
    // The 4 kHz tone has 12 samples to a cycle, 30 degrees apart, so its crest falls between
    // samples at 75 and 105 degrees. Those reach 0.5 * 0.966 = 0.483, and a meter that looked at
    // samples alone would miss -6.02 by more than the 0.05 allowed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.figure);
        juce::AudioBuffer<float> tone (2, 5 * 48000);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (ch, i,
                                (float) (c.amplitude * std::sin (2 * kPi * c.frequency * i / 48000.0 + c.phase)));
        writeAudio (in, tone);
        const auto report = renderWithReport (dir, in, dir.getChildFile ("out.wav"), {});
        EXPECT_NEAR ((double) report["input"]["loudness"][c.figure], c.expected, 0.05);
    }
}

// A 997 Hz sine at -23 dBFS in a pair of speakers reads -23 LUFS at weight 1.0 and -21.5 LUFS at the
// side surrounds' +1.5 dB; LFE is left out.
TEST (Loudness, SpeakerWeightsFollowPosition)
{
    struct Case
    {
        int layoutKind; // orvane::LayoutKind: 0 = 7.1.4, 1 = 7.1.2, 2 = 7.1, 3 = 5.1
        juce::StringArray channels;
        // Empty where no loudness can be measured, as with a signal in the LFE alone.
        std::optional<double> expected;
    };
    // One speaker carries half the power of a pair, 3.01 dB less, hence -26.01 for FC. The sides
    // get their extra weight in 7.1.4, 7.1 and 5.1 alike, while rears and heights stay at 1.0.
    const Case cases[] = {
        { 0, { "FL", "FR" }, -23.0 },   { 0, { "SL", "SR" }, -21.49 },  { 0, { "BL", "BR" }, -23.0 },
        { 0, { "TFL", "TFR" }, -23.0 }, { 0, { "TBL", "TBR" }, -23.0 }, { 0, { "LFE" }, std::nullopt },
        { 1, { "TFL", "TFR" }, -23.0 }, { 2, { "SL", "SR" }, -21.49 },  { 2, { "BL", "BR" }, -23.0 },
        { 3, { "SL", "SR" }, -21.49 },  { 3, { "FC" }, -26.01 },
    };

    const int n = 5 * 48000;
    std::vector<float> tone ((size_t) n), silence ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
        tone[(size_t) i] = (float) (std::pow (10.0, -23.0 / 20.0) * std::sin (2 * kPi * 997.0 * i / 48000.0));

    for (const auto& c : cases)
    {
        const auto layout = orvane::cli::OutputLayout::forKind (c.layoutKind);
        SCOPED_TRACE (juce::String (layout.name()) + " " + c.channels.joinIntoString (" "));
        // The meter takes one pointer per channel in the layout's order. Channels outside the case
        // share one silent buffer; both buffers must live until add returns.
        std::vector<const float*> channels;
        for (const auto& channel : layout.channels())
            channels.push_back (c.channels.contains (channel.wavName) ? tone.data() : silence.data());

        // The bank is given a single set of weights, so its figures are at index 0.
        orvane::loudness::MeterBank meter (48000.0, { orvane::cli::LoudnessWeights::forLayout (layout) },
                                           orvane::loudness::MeterBank::Scope::full);
        meter.add (channels.data(), n);
        const auto measured = meter.figures (0).integratedLufs;
        // Stops the test on a mismatch, so that the value below is dereferenced only when it
        // exists.
        ASSERT_EQ (measured.has_value(), c.expected.has_value());
        if (c.expected)
        {
            EXPECT_NEAR (*measured, *c.expected, 0.02);
        }
    }
}

// In real renders ffmpeg agrees once its extra +1.5 dB on every back channel (BL, BR, TBL, TBR) is
// taken off: those channels scaled by 1/sqrt(1.41) before its meter.
TEST (Loudness, FfmpegAgreesWithoutItsBackChannelWeight)
{
    const auto ffmpeg = findProgram ("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";

    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav");
    // The default 12 s is enough here, as integrated loudness is compared and the range is not.
    writeAudio (in, programme());

    for (const auto* layout : { "7.1", "7.1.4" })
    {
        SCOPED_TRACE (layout);
        const auto out = dir.getChildFile (juce::String (layout) + ".wav");
        const auto report = renderWithReport (
            dir, in, out,
            { "--layout", layout, "--set", "weight-LrsRrs=0", "--set", "weight-LtbRtb=0", "--set", "height_level=0" });
        const double ours = report["output"]["loudness"]["integratedLufs"];

        // One expression per channel, in file order, such as "val(0)|val(1)" with the factor
        // before the back channels. The square of 0.842151921 is 0.7092, and times 1.41 that gives
        // 1, so ffmpeg's weight cancels out.
        juce::StringArray expressions;
        const auto names = wavNamesOf (layout);
        for (int c = 0; c < names.size(); ++c)
            expressions.add ((names[c] == "BL" || names[c] == "BR" || names[c] == "TBL" || names[c] == "TBR"
                                  ? juce::String ("0.842151921*")
                                  : juce::String()) +
                             "val(" + juce::String (c) + ")");
        // "c=same" keeps the channel layout, by which ffmpeg's meter decides its weights.
        EXPECT_NEAR (ours,
                     ffmpegLoudness (ffmpeg, out, "aeval=" + expressions.joinIntoString ("|") + ":c=same,").integrated,
                     0.1);
        // Measures the file without the scaling, since libebur128 is told each channel's weight,
        // and so can be held to a tighter limit.
        EXPECT_NEAR (ours, *integratedLufs (out, names), 0.01);
    }
}

// Nothing is made up: a signal too short or too quiet for a figure has null there.
TEST (Loudness, ShortAndSilentSignalsHaveNullFigures)
{
    const auto dir = testFolder();
    struct Case
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        // Keys of the loudness object: those that must be null and those that must hold a number.
        std::vector<const char*> nullFigures, measuredFigures;
    };
    juce::AudioBuffer<float> silence (2, 48000 * 5);
    // Needed because the buffer's memory is not zeroed when it is made.
    silence.clear();
    // Momentary and integrated loudness need a 400 ms block and short-term loudness needs 3 s. One
    // second therefore has the first two but no short-term value or range, and 0.2 s has none of
    // them, though it still has a true peak.
    const Case cases[] = {
        { "silence",
          silence,
          { "integratedLufs", "rangeLu", "truePeakDbtp", "maxMomentaryLufs", "maxShortTermLufs" },
          {} },
        { "one second",
          testSignal (48000),
          { "rangeLu", "maxShortTermLufs" },
          { "integratedLufs", "truePeakDbtp", "maxMomentaryLufs" } },
        { "0.2 seconds",
          testSignal (9600),
          { "integratedLufs", "rangeLu", "maxMomentaryLufs", "maxShortTermLufs" },
          { "truePeakDbtp" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
        writeAudio (in, c.audio);
        const auto report = renderWithReport (dir, in, out, {});
        for (const auto* signal : { "input", "output" })
        {
            const auto loudness = report[signal]["loudness"];
            // A null in the JSON and a missing key both read as void here.
            for (const auto* figure : c.nullFigures)
                EXPECT_TRUE (loudness[figure].isVoid()) << signal << " " << figure;
            for (const auto* figure : c.measuredFigures)
                EXPECT_TRUE (loudness[figure].isDouble()) << signal << " " << figure;
        }
        // Checks that the fold-down has a figure exactly when the input has one, not what the
        // figure is.
        EXPECT_EQ (report["foldDown"]["loudness"]["integratedLufs"].isDouble(),
                   report["input"]["loudness"]["integratedLufs"].isDouble());

        // Runs again without --quiet, to get the summary on standard output; it writes over the
        // same output file.
        const auto summary = runTool ({ "render", in.getFullPathName(), out.getFullPathName() }, dir);
        EXPECT_TRUE (summary.out.contains ("Loudness (ITU-R BS.1770-4: side surrounds +1.5 dB, LFE left out)"))
            << summary.out;
        // Each of the three cases has at least one null figure, so the summary has to show "n/a
        // LUFS" every time.
        EXPECT_EQ (summary.out.contains ("n/a LUFS"), !c.nullFigures.empty()) << summary.out;
    }
}

// A mono file is played on both front speakers, and measured so: as loud as its stereo copy.
TEST (Loudness, MonoInputCountsOnBothSpeakers)
{
    const auto dir = testFolder();
    const auto mono = dir.getChildFile ("mono.wav"), stereo = dir.getChildFile ("stereo.wav");
    const auto signal = programme (1);
    // The stereo copy holds the same samples in both channels, so any difference comes from how
    // the tool treats one channel.
    juce::AudioBuffer<float> both (2, signal.getNumSamples());
    both.copyFrom (0, 0, signal, 0, 0, signal.getNumSamples());
    both.copyFrom (1, 0, signal, 0, 0, signal.getNumSamples());
    writeAudio (mono, signal);
    writeAudio (stereo, both);

    const auto fromMono = renderWithReport (dir, mono, dir.getChildFile ("m.wav"), {});
    const auto fromStereo = renderWithReport (dir, stereo, dir.getChildFile ("s.wav"), {});
    // Counted on one speaker, the mono file would read 3.01 dB lower.
    EXPECT_NEAR ((double) fromMono["input"]["loudness"]["integratedLufs"],
                 (double) fromStereo["input"]["loudness"]["integratedLufs"], 0.01);
    // The renders must match as well, so the mono signal has to reach the upmix at the level of
    // its stereo copy.
    EXPECT_NEAR ((double) fromMono["output"]["loudness"]["integratedLufs"],
                 (double) fromStereo["output"]["loudness"]["integratedLufs"], 0.01);
}

// One render with a loudness goal: the input's shape, the options that set the goal, and whether
// the out_gain it needs lies outside the parameter's range.
struct GoalCase
{
    const char* name;
    int channels;
    float scale; // of programme()
    const char* layout;
    juce::StringArray options;
    double target; // NAN: the input's loudness
    // True where out_gain has to stop at an end of its range, so the goal is missed.
    bool clamped;
};

// Each output measured afresh from the written file; the render is linear in out_gain, so one
// measuring pass lands on the target.
TEST (Loudness, MatchedAndTargetedRendersReachTheirLoudness)
{
    // Used for a single extra check below, so the test still runs without ffmpeg.
    const auto ffmpeg = findProgram ("ffmpeg");
    const auto dir = testFolder();
    // The second case starts from an out_gain of -6, which the goal has to take into account. The
    // fifth input is 40 dB below the usual one, so +6 dB cannot bring it to -10. In the sixth, -24
    // dB is not enough to get down to -60.
    const GoalCase cases[] = {
        { "stereo to -23", 2, 1.0f, "5.1", { "--target-lufs", "-23" }, -23.0, false },
        { "on top of --set", 2, 0.5f, "7.1.4", { "--target-lufs", "-16", "--set", "out_gain=-6" }, -16.0, false },
        { "mono matched", 1, 0.3f, "7.1.2", { "--match-loudness", "--preset", "7.1.4 Speakers" }, NAN, false },
        { "stereo matched", 2, 1.0f, "7.1", { "--match-loudness" }, NAN, false },
        { "beyond +6 dB", 2, 0.01f, "5.1", { "--target-lufs", "-10" }, -10.0, true },
        { "beyond -24 dB", 2, 1.0f, "5.1", { "--target-lufs", "-60" }, -60.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
        writeAudio (in, programme (c.channels, c.scale));
        juce::StringArray args { "render",
                                 in.getFullPathName(),
                                 out.getFullPathName(),
                                 "--layout",
                                 c.layout,
                                 "--bits",
                                 "32f",
                                 "--report",
                                 dir.getChildFile ("r.json").getFullPathName() };
        args.addArray (c.options);
        const auto run = runTool (args, dir);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        const auto report = juce::JSON::parse (dir.getChildFile ("r.json"));

        // For a matched render the target is measured from the input file here, with a mono input
        // counted on two speakers, so the report's own target is tested too.
        const double target = std::isnan (c.target) ? *integratedLufs (in, { "L", "R" }, c.channels == 1) : c.target;
        const double reached = *integratedLufs (out, wavNamesOf (c.layout));
        EXPECT_NEAR ((double) report["loudnessGoal"]["targetLufs"], target, 0.01);
        EXPECT_EQ ((bool) report["loudnessGoal"]["clamped"], c.clamped);
        EXPECT_NEAR ((double) report["output"]["loudness"]["integratedLufs"], reached, 0.01);
        // The message must appear for the clamped cases and stay away for the others.
        EXPECT_EQ (run.err.contains ("out_gain stops at"), c.clamped) << run.err;

        const double outGain = report["settings"]["parameters"]["out_gain"];
        if (c.clamped)
        {
            // A clamped gain sits exactly on one of the two ends, -24 or +6.
            EXPECT_TRUE (outGain == -24.0 || outGain == 6.0) << outGain;
            // If the result came this close to the target, the case would not be testing the
            // limit.
            EXPECT_GT (std::abs (reached - target), 1.0);
        }
        else
        {
            EXPECT_NEAR (reached, target, 0.1);
        }

        // Limited to a 5.1 render, where ffmpeg's weights are the same as the tool's.
        if (juce::String (c.name) == "stereo to -23" && ffmpeg.isNotEmpty())
        {
            EXPECT_NEAR (ffmpegLoudness (ffmpeg, out).integrated, -23.0, 0.1);
        }
    }
}

// Checks that the report's flag and the warning on stderr agree, with the default ceiling and with
// ceilings given on the command line.
TEST (Loudness, TruePeakAboveTheCeilingWarnsAndIsReported)
{
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav"), json = dir.getChildFile ("r.json");
    writeAudio (in, programme());

    struct Case
    {
        juce::StringArray options;
        bool above;
    };
    // The last two cases render at the same target and differ in the ceiling alone: the peak stays
    // under the default one but is above -20. At -8 LUFS the peaks pass even a ceiling of 0.
    const Case cases[] = { { { "--target-lufs", "-8" }, true },
                           { { "--target-lufs", "-8", "--true-peak-max", "0" }, true },
                           { { "--target-lufs", "-30" }, false },
                           { { "--target-lufs", "-30", "--true-peak-max", "-20" }, true } };
    for (const auto& c : cases)
    {
        juce::StringArray args { "render", in.getFullPathName(), out.getFullPathName(),  "--bits",
                                 "32f",    "--report",           json.getFullPathName(), "--quiet" };
        args.addArray (c.options);
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto run = runTool (args, dir);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        const auto report = juce::JSON::parse (json);
        EXPECT_EQ ((bool) report["output"]["truePeakAboveMax"], c.above);
        EXPECT_EQ (run.err.contains ("above --true-peak-max"), c.above) << run.err;
        // The first and last places are the same when the phrase occurs once, and both are -1 when
        // it does not occur.
        EXPECT_EQ (run.err.indexOf ("true peak"), run.err.lastIndexOf ("true peak")) << "one line: " << run.err;
    }
}

// Every file of a batch reaches the target on its own, whatever its own loudness.
TEST (Loudness, BatchTargetsEachFile)
{
    const auto dir = testFolder();
    const auto rendered = dir.getChildFile ("rendered");
    // A folder apart from the inputs, so the search for WAV files below finds renders alone.
    rendered.createDirectory();
    juce::StringArray args { "render" };
    // The two inputs lie about 10.5 dB apart, so one gain shared by the batch could not bring both
    // to -22.
    for (const float scale : { 0.3f, 1.0f })
    {
        const auto in = dir.getChildFile ("in" + juce::String (scale) + ".wav");
        writeAudio (in, programme (2, scale));
        args.add (in.getFullPathName());
    }
    args.addArray ({ "--output-dir", rendered.getFullPathName(), "--layout", "5.1", "--bits", "32f", "--target-lufs",
                     "-22", "--jobs", "2" });
    const auto run = runTool (args, dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto outputs = rendered.findChildFiles (juce::File::findFiles, false, "*.wav");
    // Without this count, a batch that wrote nothing would pass the loop below.
    ASSERT_EQ (outputs.size(), 2);
    for (const auto& out : outputs)
        EXPECT_NEAR (*integratedLufs (out, wavNamesOf ("5.1")), -22.0, 0.1) << out.getFileName();
}

// A second pass needs INPUT again; a stream gives it once. Nothing is written.
TEST (Loudness, GoalsOnAStreamAreRefused)
{
    const auto dir = testFolder();
    const auto fifo = dir.getChildFile ("pipe.wav"), out = dir.getChildFile ("out.wav");
    // The pipe is named like a WAV file, so its name does not give it away. Nothing writes to it,
    // and opening it for reading would wait for a writer, so the refusal has to come before that.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // Covers standard input, a named pipe, and a named pipe in a batch, with both kinds of goal.
    for (const juce::StringArray& args :
         { juce::StringArray { "render", "-", out.getFullPathName(), "--match-loudness" },
           juce::StringArray { "render", fifo.getFullPathName(), out.getFullPathName(), "--target-lufs", "-23" },
           juce::StringArray { "render", fifo.getFullPathName(), "--output-dir", dir.getFullPathName(),
                               "--match-loudness" } })
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto run = runTool (args, dir);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.err.contains ("INPUT must be a file, not a stream")) << run.err;
        // The first line break is the last character, so the message is a single line.
        EXPECT_EQ (run.err.indexOfChar ('\n'), run.err.length() - 1) << run.err;
        // Joined into one string, so a failure lists the names of the files left behind.
        EXPECT_EQ (strayFiles (dir, { "pipe.wav" }).joinIntoString (", "), "");
    }
}

// The report on standard output, the summary on stderr, and no file named "-".
TEST (Loudness, ReportToStandardOutput)
{
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    writeAudio (in, programme());
    // Neither --quiet nor a report file is given: the summary has to leave standard output to the
    // JSON.
    const auto run = runTool ({ "render", in.getFullPathName(), out.getFullPathName(), "--report", "-" }, dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto report = juce::JSON::parse (run.out);
    EXPECT_TRUE (report["output"]["loudness"]["integratedLufs"].isDouble()) << run.out;
    EXPECT_TRUE (run.err.contains ("Loudness (ITU-R BS.1770-4: side surrounds +1.5 dB, LFE left out)")) << run.err;
    EXPECT_EQ (strayFiles (dir, { "in.wav", "out.wav" }).joinIntoString (", "), "");
}

// A full-scale input overshoots; the warning names the true peak and an out_gain that keeps it
// at the ceiling, and rendering with that out_gain does.
TEST (Loudness, ClippingWarningSuggestsAnOutGainThatHolds)
{
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    // Plain noise over the whole range from -1 to 1, not low-passed as in programme(), so the
    // render has samples beyond full scale.
    juce::AudioBuffer<float> loud (2, 5 * 48000);
    juce::Random random (3);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < loud.getNumSamples(); ++i)
            loud.setSample (c, i, random.nextFloat() * 2 - 1);
    writeAudio (in, loud);

    for (const auto* ceiling : { "-1", "-3.5" })
    {
        SCOPED_TRACE (ceiling);
        // Runs without --bits 32f and without --quiet, as the test needs the clipping warning from
        // the summary.
        const auto run =
            runTool ({ "render", in.getFullPathName(), out.getFullPathName(), "--true-peak-max", ceiling }, dir);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        // What follows the phrase starts with the true peak, which getDoubleValue reads up to the
        // first character that is not part of a number.
        const auto warning = run.out.fromFirstOccurrenceOf ("samples clipped (true peak ", false, false);
        ASSERT_TRUE (warning.isNotEmpty()) << run.out;
        EXPECT_GT (warning.getDoubleValue(), 0.0);
        // Kept as printed text and passed back unchanged, so the rounding of the printed number is
        // tested too: it must not push the peak over the ceiling.
        const auto suggested =
            warning.fromFirstOccurrenceOf ("out_gain ", false, false).upToFirstOccurrenceOf (" dB", false, false);

        const auto report =
            renderWithReport (dir, in, out, { "--set", "out_gain=" + suggested, "--true-peak-max", ceiling });
        const double peak = report["output"]["loudness"]["truePeakDbtp"];
        EXPECT_LE (peak, juce::String (ceiling).getDoubleValue());
        // The suggestion must not be needlessly low either. For a ceiling of -3.5 the peak has to
        // land above -3.7 and no higher than -3.5.
        EXPECT_GT (peak, juce::String (ceiling).getDoubleValue() - 0.2);
        EXPECT_FALSE ((bool) report["output"]["truePeakAboveMax"]);
    }
}
} // namespace

// The meter's edges reach the report: huge samples are counted, never shown as inf or nan, and
// a rate too low for the K-weighting says why its loudness is missing, in the JSON, the summary
// and a loudness goal's error, which does not call a tone silent.
TEST (Loudness, EdgesOfTheMeterAreReported)
{
    const auto dir = testFolder();
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");

    auto huge = testSignal (48000 * 3);
    // The sample itself is finite, but its square, 9e38, is beyond the largest float of about
    // 3.4e38. One such sample goes into each channel, and the report counts both together.
    huge.setSample (0, 50000, 3.0e19f);
    huge.setSample (1, 90000, -3.0e19f);
    writeAudio (in, huge);
    const auto report = renderWithReport (dir, in, out, {});
    EXPECT_EQ ((int) report["input"]["loudness"]["outOfRangeSamples"], 2);
    // The two samples must not cost the file its loudness: a number is still expected, and no
    // reason for a missing one.
    EXPECT_TRUE (report["input"]["loudness"]["integratedLufs"].isDouble());
    EXPECT_TRUE (report["input"]["loudness"]["notMeasurableReason"].isVoid());
    const auto summary = runTool ({ "render", in.getFullPathName(), out.getFullPathName(), "--bits", "32f" }, dir);
    EXPECT_TRUE (summary.out.contains ("Out of range: 2 input")) << summary.out;
    // A silent channel's "-inf dBFS" is the summary's own word for silence.
    for (const auto* bad : { "inf", "nan" })
        EXPECT_FALSE (summary.out.replace ("-inf dBFS", "").containsIgnoreCase (bad)) << summary.out;

    // 3000 frames at this rate are 3 s, long enough for loudness to be measured, so a missing
    // figure is down to the rate. The 200 Hz tone is well below half the rate.
    const double lowRate = 1000.0;
    juce::AudioBuffer<float> tone (2, 3000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / lowRate)));
    writeAudio (in, tone, lowRate);
    const auto low = renderWithReport (dir, in, out, {});
    for (const auto* signal : { "input", "output" })
    {
        EXPECT_TRUE (low[signal]["loudness"]["integratedLufs"].isVoid());
        EXPECT_TRUE (low[signal]["loudness"]["notMeasurableReason"].toString().contains ("2000 Hz"));
        // True peak does not depend on the K-weighting, so it is still measured.
        EXPECT_TRUE (low[signal]["loudness"]["truePeakDbtp"].isDouble());
    }
    const auto goal = runTool ({ "render", in.getFullPathName(), out.getFullPathName(), "--target-lufs", "-23" }, dir);
    // The goal fails with exit code 1, not the 2 given when a stream is refused as input.
    EXPECT_EQ (goal.exitCode, 1);
    EXPECT_TRUE (goal.err.contains ("below 2000 Hz")) << goal.err;
    EXPECT_FALSE (goal.err.contains ("silent")) << goal.err;
}
