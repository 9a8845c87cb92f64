// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include <limits>
#include <unistd.h>

using namespace toolharness;

namespace
{
// Runs the tool with several INPUTs and --output-dir, and checks the rendered files, the progress
// on standard output and the messages on standard error. Inputs builds a folder of good files, and
// its singleRender() makes the result that each file of a batch must equal. Both kinds of run take
// these settings through withSettings(), as otherwise their bytes would differ. The 7.1 layout
// also shows in the batch's file names, while the runs that leave the settings out get 7.1.4. The
// remaining tests cover faults found before rendering, a folder that cannot be written and an
// interrupted batch.
const juce::StringArray kSettings { "--layout", "7.1",          "--bits", "16",
                                    "--set",    "ui_spread=25", "--set",  "weight-LsRs=-1" };

juce::StringArray withSettings (juce::StringArray args)
{
    // args is a copy, so the caller's list stays as it was.
    args.addArray (kSettings);
    return args;
}

/** An inputs folder with three good files of different formats, rates and lengths. */
struct Inputs
{
    juce::File dir = testFolder();
    juce::File inputs = dir.getChildFile ("inputs"), out = dir.getChildFile ("out");
    // The order matters, since the constructor and the tests pick files by index. It is built from
    // inputs, which must stay declared before it.
    juce::Array<juce::File> good { inputs.getChildFile ("one.wav"), inputs.getChildFile ("two.flac"),
                                   inputs.getChildFile ("three.aiff") };

    Inputs()
    {
        inputs.createDirectory();
        out.createDirectory();
        writeAudio (good[0], testSignal (30000));
        // Mono at 44.1 kHz, so that a batch mixes rates and channel counts, and state carried from
        // one file to the next would show.
        writeAudio (good[1], testSignal (20000, 44100.0, 1), 44100.0, 24);
        writeAudio (good[2], testSignal (9000), 48000.0, 24);
    }

    juce::String path (const juce::String& name) const { return dir.getChildFile (name).getFullPathName(); }

    /** What a single render of `input` writes, with the same settings. */
    juce::MemoryBlock singleRender (const juce::File& input, const juce::String& reportPath = {}) const
    {
        // Kept out of the batch's output folder, whose contents the tests check for unexpected
        // files. The name has no layout in it: one.flac would become one.wav here and one.7.1.wav
        // in a batch.
        const auto target = dir.getChildFile ("single").getChildFile (input.getFileNameWithoutExtension() + ".wav");
        target.getParentDirectory().createDirectory();
        auto args = withSettings ({ "render", input.getFullPathName(), target.getFullPathName(), "--quiet" });
        if (reportPath.isNotEmpty())
            args.addArray ({ "--report", reportPath });
        const auto run = runTool (args, dir);
        // A failed render is reported but still returns whatever could be read, so the caller's
        // comparison is likely to fail as well.
        EXPECT_EQ (run.exitCode, 0) << run.err;

        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        return bytes;
    }
};

// A file that cannot be read gives an empty block, which differs from that of a real render.
juce::MemoryBlock contents (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

TEST (BatchRender, EveryOutputAndReportEqualsASingleRenderOfItsInput)
{
    Inputs fixture;
    const auto reports = fixture.dir.getChildFile ("reports");
    // Created up front, because the tool refuses a --report folder that does not exist.
    reports.createDirectory();

    juce::StringArray args { "render" };
    for (const auto& input : fixture.good)
        args.add (input.getFullPathName());
    // Two jobs for three files make the workers overlap, and one of them has to take a second
    // file.
    args.addArray (
        { "--output-dir", fixture.out.getFullPathName(), "--jobs", "2", "--report", reports.getFullPathName() });
    const auto run = runTool (withSettings (args), fixture.dir);

    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.err.isEmpty()) << run.err;
    // Not a terminal: a line per finished file, then the total.
    const auto lines = juce::StringArray::fromLines (run.out.trimEnd());
    // Three files and the total. Which file finishes first is not fixed, so the lines for the
    // files are searched for and only the last is checked by position.
    ASSERT_EQ (lines.size(), 4) << run.out;
    EXPECT_TRUE (lines[3].startsWith ("Rendered 3 of 3 files into '" + fixture.out.getFullPathName() + "'"))
        << lines[3];

    juce::StringArray expected;
    for (const auto& input : fixture.good)
    {
        const auto name = input.getFileNameWithoutExtension();
        SCOPED_TRACE (input.getFileName());
        expected.add (name + ".7.1.wav");
        const auto output = fixture.out.getChildFile (name + ".7.1.wav");
        EXPECT_TRUE (run.out.contains ("] " + input.getFileName() + " -> " + output.getFullPathName() + "\n"))
            << run.out;

        const auto singleReport = fixture.dir.getChildFile (name + ".single.json");
        EXPECT_TRUE (contents (output) == fixture.singleRender (input, singleReport.getFullPathName()));

        // The same report, but for the file that the batch wrote.
        const auto report = reports.getChildFile (name + ".7.1.json");
        // The single render's report names its own output, such as single/one.wav. Once that path
        // is swapped for the batch's, the two texts must match in full.
        const auto single = singleReport.loadFileAsString().replace (
            fixture.dir.getChildFile ("single").getChildFile (name + ".wav").getFullPathName(),
            output.getFullPathName());
        EXPECT_EQ (report.loadFileAsString(), single);
        // A folder given to --report receives an HTML page too, though --report-html was not
        // passed.
        EXPECT_TRUE (reports.getChildFile (name + ".7.1.html").loadFileAsString().contains (output.getFileName()));
    }
    EXPECT_EQ (strayFiles (fixture.out, expected).joinIntoString (", "), "");
}

TEST (BatchRender, ABadInputFailsAloneAndIsNamedAtTheEnd)
{
    Inputs fixture;
    const auto notAudio = fixture.inputs.getChildFile ("notaudio.wav");
    const auto threeChannels = fixture.inputs.getChildFile ("three-channels.wav");
    // Never created, so the run meets a path with nothing behind it.
    const auto missing = fixture.inputs.getChildFile ("missing.wav");
    notAudio.replaceWithText ("not RIFF at all");
    writeAudio (threeChannels, testSignal (4800, 48000.0, 3));
    // Renders, with a warning about its contents.
    const auto withNaN = fixture.inputs.getChildFile ("nan.wav");
    auto signal = testSignal (4800);
    // One bad sample, in the second channel, which is the 1 that the warning counts.
    signal.setSample (1, 10, std::numeric_limits<float>::quiet_NaN());
    writeAudio (withNaN, signal);

    // An earlier render of a now-broken input must survive the failed one.
    const auto earlier = fixture.out.getChildFile ("notaudio.7.1.wav");
    // Carries the exact name that the batch would give the render of notaudio.wav.
    earlier.replaceWithText ("an earlier render");

    const auto run = runTool (
        withSettings ({ "render", fixture.good[0].getFullPathName(), notAudio.getFullPathName(),
                        threeChannels.getFullPathName(), fixture.good[1].getFullPathName(), missing.getFullPathName(),
                        fixture.good[2].getFullPathName(), withNaN.getFullPathName(), "--output-dir",
                        fixture.out.getFullPathName(), "--jobs", "2" }),
        fixture.dir);

    // One failed input is enough for exit code 1, even though the others were rendered.
    EXPECT_EQ (run.exitCode, 1);
    // One warning and three errors. The trailing newline is trimmed first so that it does not
    // count as a fifth line.
    auto errors = juce::StringArray::fromLines (run.err.trimEnd());
    ASSERT_EQ (errors.size(), 4) << run.err;
    EXPECT_EQ (errors[0], "orvane-upmix: warning: nan.wav: 1 input samples were not finite numbers (NaN or infinity); "
                          "they were replaced with 0");
    // With the warning gone, the errors stand in the order of the INPUTs on the command line,
    // although two workers may have met them in another.
    errors.remove (0);
    EXPECT_TRUE (errors[0].startsWith ("orvane-upmix: error: notaudio.wav: ") &&
                 errors[0].contains ("not a WAV, AIFF or FLAC file"))
        << errors[0];
    EXPECT_TRUE (errors[1].startsWith ("orvane-upmix: error: three-channels.wav: ") &&
                 errors[1].contains ("has 3 channels"))
        << errors[1];
    EXPECT_TRUE (errors[2].startsWith ("orvane-upmix: error: missing.wav: ") && errors[2].contains ("does not exist"))
        << errors[2];
    // The three good files and nan.wav, which is rendered despite its warning.
    EXPECT_TRUE (run.out.contains ("Rendered 4 of 7 files")) << run.out;
    EXPECT_TRUE (run.out.contains ("] notaudio.wav: failed\n")) << run.out;

    for (const auto& input : fixture.good)
        EXPECT_TRUE (contents (fixture.out.getChildFile (input.getFileNameWithoutExtension() + ".7.1.wav")) ==
                     fixture.singleRender (input))
            << input.getFileName();
    EXPECT_EQ (earlier.loadFileAsString(), "an earlier render");
    // The failed inputs add nothing here: notaudio.7.1.wav is the earlier render written above.
    EXPECT_EQ (
        strayFiles (fixture.out, { "one.7.1.wav", "two.7.1.wav", "three.7.1.wav", "nan.7.1.wav", "notaudio.7.1.wav" })
            .joinIntoString (", "),
        "");
}

struct PlanCase
{
    // Leaves out the word render, which the test puts in front.
    std::vector<juce::String> args; // "@name" is a path in the test folder
    // 1 when a folder is absent or is not a folder, 2 when the arguments themselves are at fault.
    int exitCode;
    // The start of the error line after the program's prefix, so it may be cut short. Each @ in it
    // is expanded as in args.
    const char* message;
};

// Each is refused before the first render: the good input beside the fault would have rendered.
const PlanCase kPlanCases[] = {
    { { "@inputs/one.wav", "--output-dir", "@nowhere" }, 1, "--output-dir '@nowhere': the folder does not exist" },
    { { "@inputs/one.wav", "--output-dir", "@inputs/one.wav" },
      1,
      "--output-dir '@inputs/one.wav': it is not a folder" },
    { { "@inputs/one.wav", "--output-dir", "@out", "--report", "@nowhere" },
      1,
      "--report '@nowhere': the folder does not exist" },
    { { "@inputs/one.wav", "@inputs/sub/one.wav", "--output-dir", "@out" },
      2,
      "INPUTs '@inputs/one.wav' and '@inputs/sub/one.wav' would both be written to '@out/one.7.1.4.wav'" },
    { { "@inputs/one.wav", "@inputs/two.flac", "@inputs/one.wav", "--output-dir", "@out" },
      2,
      "INPUT '@inputs/one.wav' is given more than once" },
    { { "@inputs/one.wav", "@inputs/one.7.1.4.wav", "--output-dir", "@inputs" },
      2,
      "'@inputs/one.7.1.4.wav' would replace INPUT '@inputs/one.7.1.4.wav'" },
    { { "@inputs/one.wav", "@inputs/one.7.1.4.wav", "--output-dir", "@inputs-link" },
      2,
      "'@inputs-link/one.7.1.4.wav' would replace INPUT '@inputs/one.7.1.4.wav'" },
    { { "@inputs/one.wav", "@inputs/sub/one.5.1.json", "--output-dir", "@out", "--report", "@inputs/sub", "--layout",
        "5.1" },
      2,
      "'@inputs/sub/one.5.1.json' would replace INPUT '@inputs/sub/one.5.1.json'" },
    { { "@inputs/one.wav", "--jobs", "2" }, 2, "--jobs needs --output-dir" },
    { { "@inputs/one.wav", "--output-dir", "@out", "--jobs", "0" },
      2,
      "--jobs must be a whole number from 1 to 256, got '0'" },
    { { "@inputs/one.wav", "--output-dir", "@out", "--jobs", "two" }, 2, "--jobs must be a whole number" },
    { { "--output-dir", "@out" }, 2, "render --output-dir needs at least one INPUT" },
    { { "@inputs/one.wav", "-", "--output-dir", "@out" }, 2, "with --output-dir every INPUT must be a file, not '-'" },
};

// Builds a new set of files for each case, so nothing left by one case can hide or cause a failure
// in the next.
TEST (BatchRender, PlanAndFolderFaultsStopBeforeAnyRender)
{
    for (const auto& c : kPlanCases)
    {
        Inputs fixture;
        fixture.inputs.getChildFile ("sub").createDirectory();
        // Has the same base name as inputs/one.wav, so both would become one.7.1.4.wav in the
        // output folder.
        writeAudio (fixture.inputs.getChildFile ("sub/one.wav"), testSignal (4800));
        // Bears the name that a render of one.wav gets at the default layout, so using the inputs
        // folder for output would overwrite an INPUT.
        writeAudio (fixture.inputs.getChildFile ("one.7.1.4.wav"), testSignal (4800));
        fixture.inputs.getChildFile ("sub/one.5.1.json").replaceWithText ("{}");
        // The relative target is resolved from the link's own folder. Through this link the clash
        // has to be found by comparing the real files, since the two paths differ as text.
        ASSERT_EQ (::symlink ("inputs", fixture.dir.getChildFile ("inputs-link").getFullPathName().toRawUTF8()), 0);
        const juce::StringArray before { "one.wav", "two.flac", "three.aiff", "sub", "one.7.1.4.wav" };

        const auto resolve = [&] (const juce::String& text)
        {
            // With a test folder /tmp/t, @inputs/one.wav becomes /tmp/t/inputs/one.wav.
            return text.replace ("@", fixture.dir.getFullPathName() + "/");
        };
        juce::StringArray args { "render" };
        for (const auto& a : c.args)
            args.add (resolve (a));
        SCOPED_TRACE (args.joinIntoString (" "));
        const auto run = runTool (args, fixture.dir);

        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.err.startsWith ("orvane-upmix: error: " + resolve (c.message))) << run.err;
        // The first newline must also be the last character, which rules out a second line.
        EXPECT_EQ (run.err.indexOfChar ('\n'), run.err.length() - 1) << "one line: " << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_EQ (strayFiles (fixture.out, {}).joinIntoString (", "), "");
        EXPECT_EQ (strayFiles (fixture.inputs, before).joinIntoString (", "), "");
        // Proves that the file named as a report target still has its own contents.
        EXPECT_EQ (fixture.inputs.getChildFile ("sub/one.5.1.json").loadFileAsString(), "{}");
    }
}

TEST (BatchRender, UnwritableOutputFolderStopsBeforeAnyRender)
{
    Inputs fixture;
    fixture.out.setReadOnly (true);
    // Root may write regardless of the permission bits, so creating a file here shows that the
    // refusal cannot be provoked.
    if (fixture.out.getChildFile ("probe").create())
        GTEST_SKIP() << "running as root, which writes into read-only folders";

    const auto run = runTool (
        { "render", fixture.good[0].getFullPathName(), "--output-dir", fixture.out.getFullPathName() }, fixture.dir);
    // Done before the checks, so that the folder can be cleaned up whatever their outcome.
    fixture.out.setReadOnly (false);

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("--output-dir '" + fixture.out.getFullPathName() + "': Permission denied"))
        << run.err;
}

TEST (BatchRender, InterruptedBatchLeavesNoPartialFile)
{
    Inputs fixture;
    juce::StringArray args {
        "render", "--output-dir", fixture.out.getFullPathName(), "--jobs", "2", "--block-size", "1"
    };
    // Twice as many files as jobs, so that some are still waiting when the signal comes.
    for (int i = 0; i < 4; ++i)
    {
        const auto input = fixture.inputs.getChildFile ("minute" + juce::String (i) + ".wav");
        writeAudio (input, testSignal (48000 * 60));
        args.add (input.getFullPathName());
    }

    // One-sample blocks make a minute of audio take far longer than the wait below.
    const auto run = runInterrupted (args, fixture.dir);

    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.err.contains ("minute0.wav: interrupted; OUTPUT was not written")) << run.err;
    // Two jobs hold two files when the signal arrives, which leaves 4 - 2 = 2 not started.
    EXPECT_TRUE (run.err.contains ("interrupted; 2 of 4 INPUTs were not started")) << run.err;
    // Nothing may remain, neither a finished name nor a temporary file of the two renders that
    // were cut off.
    EXPECT_EQ (strayFiles (fixture.out, {}).joinIntoString (", "), "");
}
} // namespace
