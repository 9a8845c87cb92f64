// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

using namespace toolharness;

namespace
{
double dbOf (double ratio, double factor)
{
    return factor * std::log10 (ratio);
}

struct Rendered
{
    Audio audio;
    juce::var report;
    Run run;
};

// Runs the tool once on `input` and reads back what it wrote. The file names are fixed, so a later
// call with the same `dir` replaces the earlier files, and callers compare the returned copies.
Rendered render (const juce::File& dir, const juce::AudioBuffer<float>& input, const juce::StringArray& extra)
{
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav"),
               json = dir.getChildFile ("report.json");
    writeAudio (in, input);
    juce::StringArray args { "render", in.getFullPathName(), out.getFullPathName(), "--report",
                             json.getFullPathName() };
    args.addArray (extra);

    Rendered r;
    r.run = runTool (args, dir);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ (r.run.exitCode, 0) << r.run.err;
    r.audio = readAudio (out);
    // Text that does not parse yields a void value, which the silence test relies on when it asks
    // for an object.
    r.report = juce::JSON::parse (json);
    return r;
}

// Every figure of the report, recomputed from the written file with the fold-down coefficients.
TEST (Report, LevelsAndFoldDownAgreeWithTheWrittenFile)
{
    const auto dir = testFolder();
    const auto input = testSignal (24000);
    const double g = std::sqrt (0.5);

    for (const auto& layout : { layoutCases()[0], layoutCases()[3] })
    {
        SCOPED_TRACE (layout.name);
        // Float output keeps integer rounding and clipping out of the file, which the 1e-6 dB
        // tolerances below depend on.
        const auto r = render (dir, input, { "--layout", layout.name, "--bits", "32f", "--preset", "7.1.4 Speakers" });
        const int n = input.getNumSamples();

        const auto outputs = r.report["outputChannels"];
        // Fatal on a mismatch, since the loop below indexes the report by the layout's own channel
        // count.
        ASSERT_EQ (outputs.size(), (int) layout.channels.size());

        std::vector<double> foldL ((size_t) n), foldR ((size_t) n);
        for (int c = 0; c < (int) layout.channels.size(); ++c)
        {
            const juce::String wav = layout.channels[(size_t) c].first;
            EXPECT_EQ (outputs[c]["wavChannel"].toString(), wav);
            EXPECT_EQ (outputs[c]["name"].toString(), layout.channels[(size_t) c].second);

            const auto* x = r.audio.samples.getReadPointer (c);
            double peak = 0, sum = 0;
            for (int i = 0; i < n; ++i)
            {
                peak = std::max (peak, (double) std::abs (x[i]));
                sum += (double) x[i] * x[i];
            }
            EXPECT_NEAR ((double) outputs[c]["peakDbfs"], dbOf (peak, 20), 1e-6) << wav;
            // The mean square is already a power, so the factor is 10 and no square root is taken.
            EXPECT_NEAR ((double) outputs[c]["rmsDbfs"], dbOf (sum / n, 10), 1e-6) << wav;

            // FL goes to the left side whole, FC goes to both sides at g (about 0.707, or -3 dB),
            // and other names ending in L go left at g. A name ending in neither L nor R, such as
            // LFE, adds nothing to either side.
            const double toLeft = wav == "FL" ? 1 : wav == "FC" || (wav.endsWith ("L") && wav != "FL") ? g : 0;
            const double toRight = wav == "FR" ? 1 : wav == "FC" || (wav.endsWith ("R") && wav != "FR") ? g : 0;
            for (int i = 0; i < n; ++i)
            {
                foldL[(size_t) i] += toLeft * x[i];
                foldR[(size_t) i] += toRight * x[i];
            }
        }

        const std::vector<double>* folded[] = { &foldL, &foldR };
        const char* sides[] = { "left", "right" };
        for (int side = 0; side < 2; ++side)
        {
            // Energy of the fold-down, energy of the input, and their cross product, for one side.
            double ff = 0, ii = 0, fi = 0;
            for (int i = 0; i < n; ++i)
            {
                const double f = (*folded[side])[(size_t) i], in = input.getSample (side, i);
                ff += f * f;
                ii += in * in;
                fi += f * in;
            }
            const auto fold = r.report["foldDown"][sides[side]];
            // Both energies cover the same n frames, so n cancels. Half the input's energy reads
            // as about -3.01 dB.
            EXPECT_NEAR ((double) fold["levelDifferenceDb"], dbOf (ff / ii, 10), 1e-6) << sides[side];
            // Dividing by both energies removes the gain: a scaled copy of the input gives 1, an
            // inverted one -1.
            EXPECT_NEAR ((double) fold["correlation"], fi / std::sqrt (ff * ii), 1e-6) << sides[side];

            const auto in = r.report["inputChannels"][side];
            EXPECT_EQ (in["name"].toString(), side == 0 ? "L" : "R");
            EXPECT_NEAR ((double) in["rmsDbfs"], dbOf (ii / n, 10), 1e-6);
        }

        EXPECT_EQ (r.report["output"]["layout"].toString(), layout.name);
        // The hex digits are lower case without leading zeros, so a mask of 63 must be reported as
        // 0x3f.
        EXPECT_EQ (r.report["output"]["channelMask"].toString(), "0x" + juce::String::toHexString (layout.mask));
        EXPECT_EQ ((int) r.report["input"]["frames"], n);

        // The printed summary carries the same figures, rounded.
        const auto fl = juce::String ((double) outputs[0]["peakDbfs"], 1);
        // The figure is right-aligned to six characters, so -3.2 is printed with two spaces before
        // it.
        EXPECT_TRUE (r.run.out.contains ("L (FL)    peak " + fl.paddedLeft (' ', 6) + " dBFS")) << r.run.out;
        EXPECT_TRUE (r.run.out.contains ("Fold-down to stereo")) << r.run.out;
    }
}

TEST (Report, SilenceHasNoLevelsInsteadOfInfinities)
{
    const auto dir = testFolder();
    juce::AudioBuffer<float> silence (2, 4800);
    // A new AudioBuffer's contents are undefined until cleared.
    silence.clear();
    const auto r = render (dir, silence, {});

    // Must hold before the loop, which dereferences the array pointer. JSON has no number for
    // infinity, so a level of silence has to be written as something else.
    ASSERT_TRUE (r.report.isObject()) << "the report must stay valid JSON";
    for (const auto& channel : *r.report["outputChannels"].getArray())
    {
        EXPECT_TRUE (channel["peakDbfs"].isVoid());
        EXPECT_TRUE (channel["rmsDbfs"].isVoid());
    }
    // With no energy on either side, the correlation and the level difference would both be 0 / 0.
    EXPECT_TRUE (r.report["foldDown"]["left"]["correlation"].isVoid());
    EXPECT_TRUE (r.report["foldDown"]["right"]["levelDifferenceDb"].isVoid());
    EXPECT_TRUE (r.run.out.contains ("peak   -inf dBFS")) << r.run.out;
}

// The two renders share input and settings and differ only in bit depth. The float one shows that
// the signal really passes full scale, which gives the 1.0 limit on the 24-bit one its meaning.
TEST (Report, ClippingIsCountedInIntegerFormatsAndKeptInFloat)
{
    const auto dir = testFolder();
    auto loud = testSignal (4800);
    loud.applyGain (2.2f);
    const juce::StringArray hot { "--set", "out_gain=6", "--set", "keep_LR=1" };

    // A copy, so that `hot` is still unchanged for the second render.
    auto args = hot;
    args.addArray ({ "--bits", "24" });
    const auto clipped = render (dir, loud, args);
    EXPECT_GT ((int) clipped.report["output"]["clippedSamples"], 0);
    EXPECT_TRUE (clipped.run.out.contains ("samples clipped")) << clipped.run.out;
    EXPECT_LE (clipped.audio.samples.getMagnitude (0, 0, 4800), 1.0f);

    args = hot;
    args.addArray ({ "--bits", "32f" });
    const auto kept = render (dir, loud, args);
    EXPECT_EQ ((int) kept.report["output"]["clippedSamples"], 0);
    EXPECT_GT (kept.audio.samples.getMagnitude (0, 0, 4800), 1.5f);
}

// A factory preset made for one layout renders the layout asked for, or the default, and says so.
TEST (Report, PresetMadeForAnotherLayoutIsNamed)
{
    struct Case
    {
        // In a case that differs, the preset name must be the second argument, because the
        // expected message is built from args[1].
        juce::StringArray args;
        const char* presetLayout; // nullptr: the preset names none
        bool differs;
        int channels; // of the layout asked for, which is rendered
    };
    const Case cases[] = {
        { { "--preset", "Spectral 5.1" }, "5.1", true, 12 }, // the default layout, 7.1.4
        { { "--preset", "5.1 Speakers + Keep L/R", "--layout", "7.1" }, "5.1", true, 8 },
        { { "--preset", "Spectral 5.1", "--layout", "5.1" }, "5.1", false, 6 },
        { { "--preset", "Spectral 7.1.4" }, "7.1.4", false, 12 },
        { { "--preset", "Spectral 7.1", "--layout", "7.1.2" }, "7.1", true, 10 },
        { {}, nullptr, false, 12 },
    };

    const auto dir = testFolder();
    const auto input = testSignal (4800);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        const auto r = render (dir, input, c.args);
        const auto& settings = r.report["settings"];
        // A preset without a layout must compare equal to a void value, so nullptr is turned into
        // an empty var and not into a string.
        EXPECT_EQ (settings["presetLayout"], c.presetLayout != nullptr ? juce::var (c.presetLayout) : juce::var());
        EXPECT_EQ ((bool) settings["presetLayoutDiffers"], c.differs);
        EXPECT_EQ (r.audio.samples.getNumChannels(), c.channels);

        // Keeps what follows the opening quote up to the line's end, or an empty string if no line
        // starts that way. The first case gives: Spectral 5.1" is made for 5.1, and so on.
        const auto line =
            r.run.out.fromFirstOccurrenceOf ("\nPreset \"", false, false).upToFirstOccurrenceOf ("\n", false, false);
        if (c.differs)
            EXPECT_EQ (line, c.args[1] + "\" is made for " + c.presetLayout + ", and this render is " +
                                 r.report["output"]["layout"].toString() + "; --layout " + c.presetLayout +
                                 " renders the layout it is made for");
        else
            EXPECT_TRUE (line.isEmpty()) << r.run.out;
    }
}
} // namespace
