// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include "presets/FactoryPresets.h"

#include <PresetFolder.h>

using namespace toolharness;

namespace
{
// The command-line form of the settings that applySettings makes directly on a processor. The two
// must change together, or the sample comparisons fail. weight-LrsRrs appears twice on purpose: -6
// and then -9, so the render matches only if the later --set wins.
const juce::StringArray kSettings { "--preset", "7.1.4 Speakers",   "--set", "ui_spread=20",
                                    "--set",    "weight-LrsRrs=-6", "--set", "lfe_mode=2",
                                    "--set",    "weight-LrsRrs=-9" };

// Repeats kSettings in-process, in the order the tool must use: the preset's values first, then
// each set from left to right. weight-LrsRrs therefore ends at -9.
void applySettings (orvane::SimpleGainAudioProcessor& p)
{
    for (const auto& value : orvane::findFactoryPreset ("7.1.4 Speakers")->values)
        p.setJuceParam (value.id, value.value);
    p.setJuceParam ("ui_spread", 20.0f);
    p.setJuceParam ("weight-LrsRrs", -6.0f);
    p.setJuceParam ("lfe_mode", 2.0f);
    p.setJuceParam ("weight-LrsRrs", -9.0f);
}

juce::StringArray renderArgs (const juce::File& in, const juce::File& out, const juce::StringArray& extra)
{
    juce::StringArray args { "render", in.getFullPathName(), out.getFullPathName() };
    args.addArray (extra);
    return args;
}

// Every channel of the file, found by its WAV name, carries exactly the processor's signal for that speaker.
TEST (RenderOutput, EveryLayoutMatchesTheProcessorSampleForSample)
{
    const auto dir = testFolder();
    // At the block size of 256 used below, 62400 frames make 243 full blocks and a last one of 192
    // frames, so the handling of a short final block is covered too.
    const auto input = testSignal (62400); // not a whole number of blocks
    const auto in = dir.getChildFile ("in.wav");
    writeAudio (in, input);

    for (const auto& layout : layoutCases())
    {
        SCOPED_TRACE (layout.name);
        const auto out = dir.getChildFile (juce::String (layout.name) + ".wav");
        // Two of these options make an exact comparison possible: 32f stores the samples without
        // rounding to integers, and 256 is also the block size given to the reference.
        auto args =
            renderArgs (in, out, { "--layout", layout.name, "--bits", "32f", "--block-size", "256", "--quiet" });
        args.addArray (kSettings);

        const auto run = runTool (args, dir);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.out.isEmpty() && run.err.isEmpty()) << "--quiet prints nothing";

        const auto audio = readAudio (out);
        // These two checks are fatal because the loop below indexes channels and frames by the
        // expected layout and the input's length.
        ASSERT_EQ (audio.samples.getNumChannels(), (int) layout.channels.size());
        ASSERT_EQ (audio.samples.getNumSamples(), input.getNumSamples());
        EXPECT_TRUE (audio.isFloat);
        EXPECT_EQ (channelMask (out), layout.mask);

        const Reference reference (input, layout.set, 256, applySettings);
        for (size_t c = 0; c < layout.channels.size(); ++c)
        {
            const auto [wavName, speaker] = layout.channels[c];
            // A speaker name the reference doesn't know would give a null pointer, and the next
            // check reads samples through it.
            ASSERT_NE (reference.speaker (speaker), nullptr) << speaker;
            EXPECT_EQ (maxDifference (audio.samples, (int) c, reference.speaker (speaker)), 0.0f)
                << wavName << " = " << speaker;
            // Two silent channels would also compare as equal, so the match above means something
            // only if the channel has signal.
            EXPECT_GT (audio.samples.getMagnitude ((int) c, 0, audio.samples.getNumSamples()), 1.0e-4f)
                << wavName << " carries signal with these settings";
        }
    }
}

TEST (RenderOutput, MonoInputIsFedAsLeftAndRightWithDefaults)
{
    const auto dir = testFolder();
    auto input = testSignal (10007, 48000.0, 1);
    const auto in = dir.getChildFile ("mono.wav"), out = dir.getChildFile ("out.wav");
    writeAudio (in, input);

    // Neither --layout nor --bits is passed, so the 7.1.4 and 24-bit expected below are the tool's
    // defaults. With blocks of 100, the 10007 frames leave a final block of 7.
    const auto run = runTool ({ "render", in.getFullPathName(), out.getFullPathName(), "--block-size", "100" }, dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.startsWith ("Rendered mono.wav -> out.wav: 7.1.4, 48000 Hz, 24-bit")) << run.out;

    const auto audio = readAudio (out);
    EXPECT_EQ (audio.bitsPerSample, 24);
    // Twelve bits are set, one for each channel of 7.1.4.
    EXPECT_EQ (channelMask (out), 0x2d63f);

    const Reference reference (input, juce::AudioChannelSet::create7point1point4(), 100, {});
    // The first entry has to stay the 7.1.4 layout, because the reference above is built for that
    // set and is looked up by this entry's speaker names.
    const auto layout = layoutCases()[0];
    // A 24-bit file can't hold the float signal exactly. The tolerance of 1/8388608 is 2^-23, one
    // 24-bit step at full scale.
    for (size_t c = 0; c < layout.channels.size(); ++c)
        EXPECT_LE (maxDifference (audio.samples, (int) c, reference.speaker (layout.channels[c].second)),
                   1.0f / 8388608.0f)
            << layout.channels[c].first;
}

TEST (RenderOutput, SampleRateLengthAndFormatFollowInputAndBits)
{
    // One row per input container. The rate is expected to pass through unchanged, while bits is
    // the --bits argument and outputBits with isFloat describe the WAV it must produce.
    struct Case
    {
        const char* input;
        double rate;
        int inputBits;
        const char* bits;
        int outputBits;
        bool isFloat;
    };
    const Case cases[] = {
        { "in.aiff", 44100.0, 16, "16", 16, false },
        { "in.flac", 96000.0, 24, "24", 24, false },
        { "in.wav", 22050.0, 32, "32f", 32, true },
    };

    const auto dir = testFolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        // The output name is the same for every row, so from the second row on the tool also has
        // to replace an existing file.
        const auto in = dir.getChildFile (c.input), out = dir.getChildFile ("out.wav");
        writeAudio (in, testSignal (3001, c.rate), c.rate, c.inputBits);

        const auto run = runTool (
            { "render", in.getFullPathName(), out.getFullPathName(), "--bits", c.bits, "--layout", "5.1" }, dir);
        ASSERT_EQ (run.exitCode, 0) << run.err;

        const auto audio = readAudio (out);
        EXPECT_EQ (audio.sampleRate, c.rate);
        EXPECT_EQ (audio.samples.getNumSamples(), 3001);
        EXPECT_EQ (audio.bitsPerSample, c.outputBits);
        EXPECT_EQ (audio.isFloat, c.isFloat);
        // Six bits for 5.1, with the surrounds on the side pair (0x200 and 0x400) and not on the
        // back pair (0x10 and 0x20).
        EXPECT_EQ (channelMask (out), 0x60f);
    }
}

// Renders with the extra arguments and returns the parsed JSON report. The input is written only
// on the first call in a folder; later calls reuse it and overwrite out.wav and report.json, so
// each result must be read before the next call.
juce::var renderReport (const juce::File& dir, const juce::StringArray& extra)
{
    const auto in = dir.getChildFile ("in.wav"), report = dir.getChildFile ("report.json");
    if (!in.existsAsFile())
        writeAudio (in, testSignal (4800));
    auto args = renderArgs (in, dir.getChildFile ("out.wav"), { "--report", report.getFullPathName(), "--quiet" });
    args.addArray (extra);
    const auto run = runTool (args, dir);
    // This can't be an ASSERT: the fatal GoogleTest macros return without a value, and this
    // function has to return a var. After a failed run the caller still goes on to its own checks.
    EXPECT_EQ (run.exitCode, 0) << run.err;
    return juce::JSON::parse (report);
}

TEST (RenderOutput, PresetFirstThenEverySetInCommandLineOrder)
{
    const auto dir = testFolder();

    // "5.1 Speakers" turns Keep L/R off, but a --set wins even when written before the preset.
    auto settings = renderReport (dir, { "--set", "keep_LR=1", "--preset", "5.1 Speakers", "--set", "weight-C=-20",
                                         "--set", "weight-C=-30" })["settings"];
    EXPECT_EQ (settings["preset"].toString(), "5.1 Speakers");
    EXPECT_EQ ((float) settings["parameters"]["keep_LR"], 1.0f);
    // weight-C is set to -20 and then -30, and the last one counts.
    EXPECT_EQ ((float) settings["parameters"]["weight-C"], -30.0f);
    // No --set names this id or Correl-LsRs, so both still read what the preset step left behind.
    EXPECT_EQ ((float) settings["parameters"]["weight-LtfRtf"], -70.0f);
    EXPECT_EQ ((float) settings["parameters"]["Correl-LsRs"], 0.75f);

    // A user preset file is a saved state, restored whole, then the sets apply on top.
    orvane::SimpleGainAudioProcessor saved;
    // Correl-LR and lfe_mode can reach the render only through the saved file. out_gain is saved
    // as -6 and then set to -3 on the command line, which shows that the sets come after the
    // restore.
    saved.setJuceParam ("Correl-LR", 0.25f);
    saved.setJuceParam ("out_gain", -6.0f);
    saved.setJuceParam ("lfe_mode", 1.0f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    const auto presetFile = dir.getChildFile ("My Preset.xml");
    presetFile.replaceWithData (state.getData(), state.getSize());

    settings = renderReport (dir, { "--preset", presetFile.getFullPathName(), "--set", "out_gain=-3" })["settings"];
    // A preset given as a file is reported by its full path, while a factory preset is reported by
    // its name.
    EXPECT_EQ (settings["preset"].toString(), presetFile.getFullPathName());
    EXPECT_EQ ((float) settings["parameters"]["Correl-LR"], 0.25f);
    EXPECT_EQ ((float) settings["parameters"]["lfe_mode"], 1.0f);
    EXPECT_EQ ((float) settings["parameters"]["out_gain"], -3.0f);
}

TEST (RenderOutput, UserPresetsByNameWhereTheFactoryNameWins)
{
    const auto dir = testFolder();
    // Must exist before defaultFolder() is asked for and stay alive through the tool runs, so that
    // both sides look for presets inside the test folder.
    const ScopedHome home (dir);
    const auto folder = orvane::PresetLibrary::defaultFolder();
    // Stops the test before anything is saved if the preset folder lies outside the test folder,
    // so the presets of whoever runs the test aren't touched.
    ASSERT_TRUE (folder.isAChildOf (dir));

    // Saves a preset whose state sets a single parameter. A failed ASSERT in here leaves only the
    // lambda; the test itself carries on.
    const auto save = [&] (const char* name, const char* id, float value)
    {
        ASSERT_TRUE (orvane::PresetLibrary (folder).save (name, stateWith ({ { id, value } })).wasOk());
    };
    save ("Film", "Correl-LR", 0.25f);
    // Shares its name with a factory preset but holds another weight-C, so the value in the report
    // tells which one was loaded: -40 for this file, -8 for the factory preset.
    save ("5.1 Speakers", "weight-C", -40.0f);

    auto settings = renderReport (dir, { "--preset", "Film" })["settings"];
    EXPECT_EQ (settings["preset"].toString(), folder.getChildFile ("Film.xml").getFullPathName());
    EXPECT_EQ ((float) settings["parameters"]["Correl-LR"], 0.25f);

    settings = renderReport (dir, { "--preset", "5.1 Speakers" })["settings"];
    EXPECT_EQ (settings["preset"].toString(), "5.1 Speakers");
    EXPECT_EQ ((float) settings["parameters"]["weight-C"], -8.0f);

    const auto listing = runTool ({ "presets" }, dir);
    EXPECT_EQ (listing.exitCode, 0);
    // User presets follow the last factory one, sorted by name and not by time of saving: "Film"
    // was saved first but is listed second. The user's "5.1 Speakers" is listed even though
    // --preset picks the factory one.
    const juce::String lastFactory = orvane::kFactoryPresets[orvane::kNumFactoryPresets - 1].name;
    EXPECT_TRUE (listing.out.endsWith ("factory\t" + lastFactory + "\nuser\t5.1 Speakers\nuser\tFilm\n"))
        << listing.out;
}

TEST (RenderOutput, DemoIsAStereoWavAndTheSameEveryTime)
{
    const auto dir = testFolder();
    const auto a = dir.getChildFile ("a.wav"), b = dir.getChildFile ("b.wav");
    // The two runs also cover both spellings of an option: the value as its own argument, and
    // joined with an equals sign.
    ASSERT_EQ (runTool ({ "demo", a.getFullPathName(), "--seconds", "2" }, dir).exitCode, 0);
    ASSERT_EQ (runTool ({ "demo", b.getFullPathName(), "--seconds=2" }, dir).exitCode, 0);

    const auto audio = readAudio (a);
    EXPECT_EQ (audio.samples.getNumChannels(), 2);
    // Two seconds at 48000 frames each.
    EXPECT_EQ (audio.samples.getNumSamples(), 96000);
    EXPECT_EQ (channelMask (a), 0x3);
    EXPECT_GT (audio.samples.getMagnitude (0, 96000), 0.1f);
    EXPECT_LT (audio.samples.getMagnitude (0, 96000), 1.0f);
    // Compares the left channel with the right one; a mono signal copied to both would give 0.
    EXPECT_GT (maxDifference (audio.samples, 0, audio.samples.getReadPointer (1)), 0.05f) << "a real stereo signal";
    // Compares whole files, headers included, so a random seed or a time stamp written by the demo
    // would break this.
    EXPECT_TRUE (a.hasIdenticalContentTo (b));
}

/** ffprobe and ffmpeg name the channels from the mask alone; SL must be the side pair, BL the rear. */
TEST (RenderOutput, FfmpegFindsEverySpeakerByChannelName)
{
    const auto ffprobe = findProgram ("ffprobe"), ffmpeg = findProgram ("ffmpeg");
    if (ffprobe.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "ffprobe or ffmpeg is not installed";

    const auto dir = testFolder();
    const auto input = testSignal (4800);
    const auto in = dir.getChildFile ("in.wav");
    writeAudio (in, input);

    for (const auto& layout : layoutCases())
    {
        SCOPED_TRACE (layout.name);
        const auto out = dir.getChildFile ("out.wav");
        auto args = renderArgs (in, out, { "--layout", layout.name, "--bits", "32f", "--quiet" });
        args.addArray (kSettings);
        ASSERT_EQ (runTool (args, dir).exitCode, 0);

        const auto probe = runProgram (ffprobe,
                                       { "-v", "error", "-show_entries", "stream=channels,channel_layout", "-of",
                                         "default=noprint_wrappers=1", out.getFullPathName() },
                                       dir);
        ASSERT_EQ (probe.exitCode, 0) << probe.err;
        // The newline ends the number, so that an expected count of 1 couldn't match
        // "channels=12".
        EXPECT_TRUE (probe.out.contains ("channels=" + juce::String (layout.channels.size()) + "\n")) << probe.out;
        const auto reported = probe.out.fromFirstOccurrenceOf ("channel_layout=", false, false)
                                  .upToFirstOccurrenceOf ("\n", false, false);
        // Any name listed for the layout is accepted.
        EXPECT_TRUE (std::find (layout.ffprobeNames.begin(), layout.ffprobeNames.end(), reported) !=
                     layout.ffprobeNames.end())
            << reported;

        // One ffmpeg run picks every channel out by name into its own raw file.
        const int numChannels = (int) layout.channels.size();
        // A labelled stream can be consumed only once in a filter graph, so asplit first makes one
        // copy per channel. For two channels named FL and FR the graph reads
        // [0:a]asplit=2[s0][s1];[s0]pan=mono|c0=FL[o0];[s1]pan=mono|c0=FR[o1].
        juce::String graph = "[0:a]asplit=" + juce::String (numChannels);
        for (int c = 0; c < numChannels; ++c)
            graph << "[s" << c << "]";
        juce::StringArray extract { "-v", "error", "-y", "-i", out.getFullPathName(), "-filter_complex" };
        for (int c = 0; c < numChannels; ++c)
            graph << ";[s" << c << "]pan=mono|c0=" << layout.channels[(size_t) c].first << "[o" << c << "]";
        extract.add (graph);
        // ffmpeg applies output options only to the next output file, so the map, format and codec
        // are repeated for each one. The f32le format has no header, which lets the file be read
        // back as plain floats.
        for (int c = 0; c < numChannels; ++c)
            extract.addArray ({ "-map", "[o" + juce::String (c) + "]", "-f", "f32le", "-c:a", "pcm_f32le",
                                dir.getChildFile (juce::String (c) + ".f32").getFullPathName() });
        const auto split = runProgram (ffmpeg, extract, dir);
        ASSERT_EQ (split.exitCode, 0) << split.err;

        // The command above passes no --block-size, so a reference run at 512 has to agree with
        // the size the tool chooses, within the tolerance below.
        const Reference reference (input, layout.set, 512, applySettings);
        for (int c = 0; c < numChannels; ++c)
        {
            const auto [wavName, speaker] = layout.channels[(size_t) c];
            juce::MemoryBlock data;
            dir.getChildFile (juce::String (c) + ".f32").loadFileAsData (data);
            // 4800 frames of 4 bytes are 19200 bytes. This has to hold before the memcpy, which
            // copies data.getSize() bytes into a buffer with room for exactly that many.
            ASSERT_EQ (data.getSize(), (size_t) input.getNumSamples() * sizeof (float)) << wavName;
            juce::AudioBuffer<float> channel (1, input.getNumSamples());
            std::memcpy (channel.getWritePointer (0), data.getData(), data.getSize());
            EXPECT_LE (maxDifference (channel, 0, reference.speaker (speaker)), 1.0e-6f) << wavName << " = " << speaker;
        }
    }
}
} // namespace

// The spectral path lags by its latency; the file drops that lead and flushes the tail, so
// it has the input's length and matches the processor sample for sample, shifted back.
TEST (RenderOutput, SpectralRenderIsAlignedWithItsInputAndHasItsLength)
{
    const auto dir = testFolder();
    // Neither length is a multiple of the 256-frame block: 30001 leaves 49 frames and 700 leaves
    // 188.
    for (int length : { 30001, 700 })
    {
        SCOPED_TRACE (length);
        const auto input = testSignal (length);
        const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
        writeAudio (in, input);

        // The report path "-" sends the JSON to standard output, where the checks on run.out look
        // for it.
        const auto run = runTool (renderArgs (in, out,
                                              { "--layout", "5.1", "--bits", "32f", "--block-size", "256", "--set",
                                                "upmix_mode=1", "--report", "-" }),
                                  dir);
        ASSERT_EQ (run.exitCode, 0) << run.err;
        const auto audio = readAudio (out);
        ASSERT_EQ (audio.samples.getNumSamples(), length);

        const auto spectral = [] (orvane::SimpleGainAudioProcessor& p)
        {
            p.setJuceParam ("upmix_mode", 1.0f);
        };
        // Runs only to learn the latency in this mode and layout, which must be known before the
        // padded input can be sized.
        Reference probe (input, juce::AudioChannelSet::create5point1(), 256, spectral);
        const int latency = probe.processor.getLatencySamples();
        // With no latency the shifted comparison below would prove nothing about alignment.
        ASSERT_GT (latency, 0);
        EXPECT_TRUE (run.out.contains ("\"upmixMode\": \"Spectral\"")) << run.out;
        EXPECT_TRUE (run.out.contains ("\"compensatedLatencySamples\": " + juce::String (latency))) << run.out;

        // Input frame i comes out at i + latency, so the reference needs that many extra silent
        // frames to push out its tail. With a latency of 1000, say, 700 frames become 1700, and
        // the file's last frame, 699, is compared with reference frame 1699.
        juce::AudioBuffer<float> padded (2, length + latency);
        // A new AudioBuffer isn't zeroed, and the frames after the copied input must be silent.
        padded.clear();
        for (int ch = 0; ch < 2; ++ch)
            padded.copyFrom (ch, 0, input, ch, 0, length);
        const Reference reference (padded, juce::AudioChannelSet::create5point1(), 256, spectral);
        // Channels are compared by index, so the file must keep the processor's own 5.1 order. The
        // fatal check stops at the first wrong sample instead of reporting thousands.
        for (int c = 0; c < 6; ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (audio.samples.getSample (c, i), reference.output.getSample (c, i + latency))
                    << "channel " << c << ", frame " << i;
        EXPECT_GT (audio.samples.getMagnitude (2, 0, length), 1.0e-3f) << "C carries the signal";
    }
}
