// SPDX-License-Identifier: GPL-3.0-or-later
#include "ToolHarness.h"

#include "render/HtmlReport.h"

#include <juce_graphics/juce_graphics.h>

using namespace toolharness;

namespace
{
// Renders test signals with the command-line tool and checks that the HTML report shows the same
// figures as the JSON report and as outside references. renderPage writes the input, runs the tool
// and hands back both reports. svgsOf then parses the page's figures, and panelData,
// elementOfClass and pathYAt lead from a figure to one point of a curve, while seriesAt reads the
// matching point from the JSON. The ten-hour test instead alters a real report and builds its page
// in-process. The comparisons with ffmpeg and Chromium are skipped where those programs are not
// installed.
constexpr double kRate = 48000.0;
// Lies in the quieter first half, which ends at frame 960000, and outside the windows that the
// curve checks at 10 s and 30 s read.
constexpr int kSpikeFrame = 600000; // 12.5 s
constexpr double kSpikeSeconds = kSpikeFrame / kRate;

/** 20 s of a stereo 1 kHz tone at -30 LUFS, then 20 s at -20, with one -6 dBFS sample at 12.5 s:
    the programme's true peak. */
juce::AudioBuffer<float> steppedTone()
{
    const int n = (int) (40 * kRate);
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        // The amplitudes are 0.0316 and 0.1. A 1 kHz sine in both channels reads about its peak
        // level in LUFS, because the second channel's power makes up for the 3 dB between peak and
        // RMS.
        const double amplitude = std::pow (10.0, (i < n / 2 ? -30.0 : -20.0) / 20.0);
        const auto x = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / kRate));
        b.setSample (0, i, x);
        b.setSample (1, i, x);
    }
    // Overwrites one left sample after the tone is written. At 0.5 it is five times the louder
    // tone's peak of 0.1, so the true peak has one possible place.
    b.setSample (0, kSpikeFrame, 0.5f);
    return b;
}

// Both reports of one run, already read into memory, and the page's file for a browser to open.
struct Page
{
    juce::var report;
    juce::String html;
    juce::File file;
};

// File names are fixed, so a second call in the same folder overwrites the first one's files. The
// extra options go after the common ones.
Page renderPage (const juce::File& dir, const juce::AudioBuffer<float>& input, const juce::StringArray& extra = {})
{
    const auto in = dir.getChildFile ("in.wav"), json = dir.getChildFile ("report.json"),
               html = dir.getChildFile ("report.html");
    writeAudio (in, input);
    juce::StringArray args { "render",
                             in.getFullPathName(),
                             dir.getChildFile ("out.wav").getFullPathName(),
                             "--report",
                             json.getFullPathName(),
                             "--report-html",
                             html.getFullPathName(),
                             "--quiet" };
    args.addArray (extra);
    const auto run = runTool (args, dir);
    // An ASSERT needs a function returning void, so a failed run is recorded here and the test
    // goes on with whatever could be read.
    EXPECT_EQ (run.exitCode, 0) << run.err;
    // The texts are read now, so a later render into the same folder leaves this page's report and
    // html as they were; its file then holds the newer page.
    return { juce::JSON::parse (json), html.loadFileAsString(), html };
}

/** Every <svg> element of the page, parsed as XML. */
std::vector<std::unique_ptr<juce::XmlElement>> svgsOf (const juce::String& html)
{
    std::vector<std::unique_ptr<juce::XmlElement>> svgs;
    // Works on the page's text, because HTML as a whole need not parse as XML. Stepping one
    // character past each start finds every opening tag once.
    for (int at = html.indexOf ("<svg"); at >= 0; at = html.indexOf (at + 1, "<svg"))
    {
        // The 6 is the length of the closing tag. Without a closing tag, the rest of the page goes
        // to the parser and the failure shows there.
        const int end = html.indexOf (at, "</svg>");
        juce::XmlDocument document (html.substring (at, end < 0 ? html.length() : end + 6));
        // A figure that fails to parse stays in the list as null, so the count of figures still
        // holds; users of the list have to check for null, as panelData does.
        svgs.push_back (document.getDocumentElement());
        EXPECT_NE (svgs.back(), nullptr) << document.getLastParseError();
    }
    return svgs;
}

/** The data group of a loudness panel, whose coordinates are seconds and -LUFS. */
const juce::XmlElement* panelData (const std::vector<std::unique_ptr<juce::XmlElement>>& svgs,
                                   const juce::String& title)
{
    // The returned pointer belongs to svgs, which has to outlive it. Null means that no panel has
    // this title or that the panel has no data group.
    for (const auto& svg : svgs)
        if (svg != nullptr && svg->getStringAttribute ("aria-label") == title + " loudness over time")
            for (const auto* child : svg->getChildIterator())
                if (child->getStringAttribute ("class") == "data")
                    return child;
    return nullptr;
}

// Compares the whole first word of the class, so "st" finds "st" or "st wide" but not "stx". It
// looks at direct children, and group must not be null.
const juce::XmlElement* elementOfClass (const juce::XmlElement* group, const juce::String& prefix)
{
    for (const auto* child : group->getChildIterator())
        if (child->getStringAttribute ("class").upToFirstOccurrenceOf (" ", false, false) == prefix)
            return child;
    return nullptr;
}

/** A path's y at x, read from its M and L commands; NaN where it has no such point. */
double pathYAt (const juce::XmlElement& path, double x)
{
    // With the command letters turned into spaces, "M10,30L20,29" becomes the tokens "10,30" and
    // "20,29". Nothing is interpolated: x must be a point of the path to within 1e-6.
    const auto d = path.getStringAttribute ("d").replace ("M", " ").replace ("L", " ").replace ("Z", " ");
    for (const auto& point : juce::StringArray::fromTokens (d, " ", ""))
        if (std::abs (point.upToFirstOccurrenceOf (",", false, false).getDoubleValue() - x) < 1e-6)
            return point.fromFirstOccurrenceOf (",", false, false).getDoubleValue();
    // NaN fails any EXPECT_NEAR, so a missing point cannot pass for a value.
    return std::nan ("");
}

double seriesAt (const juce::var& report, const char* meter, const char* curve, double seconds)
{
    // Entry 0 is the value at 0.1 s, so 3.0 s is entry 29. Rounding matters: 0.3 / 0.1 comes out
    // just below 3 and would be cut to 2. A JSON null arrives as a void var and becomes NaN.
    const auto& value = report["loudnessOverTime"][meter][curve][(int) std::lround (seconds / 0.1) - 1];
    return value.isVoid() ? std::nan ("") : (double) value;
}

// Where the programme steps from -30 to -20 LUFS the curves follow, in the JSON and on the page
// alike, and every panel marks the true peak at the one loud sample.
TEST (HtmlReport, CurvesAndTruePeakSitWhereTheProgrammePutsThem)
{
    const auto page = renderPage (testFolder(), steppedTone());
    const auto svgs = svgsOf (page.html);

    // The short-term window at 30 s covers 27 to 30 s and the momentary one at 10 s covers 9.6 to
    // 10 s, so neither touches the step at 20 s.
    EXPECT_NEAR (seriesAt (page.report, "input", "shortTermLufs", 30.0), -20.0, 0.1);
    EXPECT_NEAR (seriesAt (page.report, "input", "momentaryLufs", 10.0), -30.0, 0.1);
    // Short-term loudness needs 3 s of signal: entry 28 must be null and entry 29, the first full
    // window, a number.
    EXPECT_TRUE (std::isnan (seriesAt (page.report, "input", "shortTermLufs", 2.9))) << "null before 3 s";
    EXPECT_FALSE (std::isnan (seriesAt (page.report, "input", "shortTermLufs", 3.0)));
    EXPECT_TRUE (std::isnan (seriesAt (page.report, "input", "momentaryLufs", 0.3))) << "null before 0.4 s";
    // seriesAt divides by this same 0.1; another step would shift the entries it reads.
    EXPECT_EQ (page.report["loudnessOverTime"]["stepSeconds"], juce::var (0.1));

    const auto* input = panelData (svgs, "Input");
    ASSERT_NE (input, nullptr);
    ASSERT_NE (elementOfClass (input, "st"), nullptr);
    // The plot's y is minus the loudness, as SVG's y grows downwards, so y = 20 stands for -20
    // LUFS.
    EXPECT_NEAR (-pathYAt (*elementOfClass (input, "st"), 30.0), -20.0, 0.1);
    EXPECT_NEAR (-pathYAt (*elementOfClass (input, "m"), 10.0), -30.0, 0.1);

    for (const auto& [meter, title] : { std::pair ("input", "Input"), std::pair ("output", "Output"),
                                        std::pair ("foldDown", "Fold-down to stereo") })
    {
        SCOPED_TRACE (meter);
        const auto& seconds = page.report["loudnessOverTime"][meter]["truePeakSeconds"];
        // 5 ms is 240 frames at 48 kHz.
        EXPECT_NEAR ((double) seconds, kSpikeSeconds, 0.005);
        const auto* data = panelData (svgs, title);
        ASSERT_NE (data, nullptr);
        const auto* marker = elementOfClass (data, "tp");
        ASSERT_NE (marker, nullptr);
        // Compared with the JSON's time rather than the spike's, so the two reports must agree
        // with each other to 1 ms.
        EXPECT_NEAR (marker->getDoubleAttribute ("x1"), (double) seconds, 0.001);
    }
}

// Every figure is an <svg> that parses as XML, and the page needs nothing beyond itself.
TEST (HtmlReport, PageIsWellFormedAndSelfContained)
{
    const auto page = renderPage (testFolder(), testSignal (48000 * 5), { "--target-lufs", "-23" });
    const auto svgs = svgsOf (page.html);
    // Figures that did not parse count here too, as svgsOf keeps their places and reports them
    // itself.
    EXPECT_EQ (svgs.size(), 6 + 3 + 1 + 1) << "the legend's six, three loudness panels, channels, histogram";
    // Searches the plain text, so a mere mention fails as well, such as an xmlns address on an
    // <svg>.
    for (const auto* reference : { "http", "src=", "<link", "<script", "url(", "@import" })
        EXPECT_FALSE (page.html.containsIgnoreCase (reference)) << reference;
    EXPECT_TRUE (page.html.startsWith ("<!DOCTYPE html>"));
    EXPECT_TRUE (page.html.trimEnd().endsWith ("</html>"));
    EXPECT_TRUE (page.html.contains ("class=\"goal\"")) << "the --target-lufs line";
}

// The header names a choice's value as the parameter's own text does, and a preset made for
// another layout than the one rendered.
TEST (HtmlReport, HeaderNamesChoicesAndThePresetsLayout)
{
    // A tenth of a second is enough, since the header alone is read. No layout is given, so the
    // render is 7.1.4 although the preset is made for 5.1.
    const auto page = renderPage (testFolder(), testSignal (4800), { "--preset", "Spectral 5.1" });
    const auto parameters = page.html.fromFirstOccurrenceOf ("<dt>Parameters</dt><dd>", false, false)
                                .upToFirstOccurrenceOf ("</dd>", false, false);
    // The comma shows that the value ends there; the next check does the same for the last
    // parameter by its place at the end.
    EXPECT_TRUE (parameters.contains ("Mode Full + Sub, ")) << parameters;
    EXPECT_TRUE (parameters.endsWith ("Upmix Mode Spectral")) << parameters;
    EXPECT_TRUE (parameters.contains ("Center Weight 0 dB")) << "numbers keep their unit: " << parameters;
    EXPECT_TRUE (page.html.contains ("<dt>Preset</dt><dd>Spectral 5.1, <span class=\"over\">made for 5.1, not 7.1.4"));
}

// A preview matched to the input's loudness says by how much, as the summary does; one at the
// level rule has no gain to tell.
TEST (HtmlReport, HeaderTellsThePreviewsMatchGain)
{
    const auto dir = testFolder();
    const auto preview = dir.getChildFile ("preview.wav").getFullPathName();
    for (const char* level : { "match", "rule" })
    {
        const auto page = renderPage (dir, testSignal (9600), { "--binaural", preview, "--binaural-level", level });
        const auto row = page.html.fromFirstOccurrenceOf ("<dt>Headphone preview</dt><dd>", false, false)
                             .upToFirstOccurrenceOf ("</dd>", false, false);
        ASSERT_TRUE (row.isNotEmpty()) << level;
        // The page prints one decimal and a true minus sign (U+2212), so the JSON's number is
        // brought into that form before the search.
        const auto gain = juce::String ((double) page.report["binaural"]["matchGainDb"], 1)
                              .replace ("-", juce::String::fromUTF8 ("\u2212"));
        // One comparison covers both levels: the phrase must be there for "match" and must be
        // absent for "rule".
        EXPECT_EQ (row.contains ("matched to the input at " + gain + " dB"), juce::String (level) == "match")
            << level << ": " << row;
    }
}

// ffmpeg's ebur128 filter reads every 100 ms too: on a stereo input, where both define a value,
// the report's input series agree with it.
TEST (HtmlReport, InputSeriesAgreeWithFfmpeg)
{
    const auto ffmpeg = findProgram ("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";

    const auto dir = testFolder();
    auto input = testSignal (48000 * 12);
    // Full level for 4 s, a fall to a tenth over the next 4 s, then 4 s at -20 dB. On a steady
    // signal the series would agree even if one were shifted in time.
    input.applyGainRamp (48000 * 4, 48000 * 4, 1.0f, 0.1f);
    input.applyGain (48000 * 8, 48000 * 4, 0.1f);
    const auto page = renderPage (dir, input);

    // The filter logs its readings at verbose level, which "-v verbose" lets through to stderr;
    // the null output throws the audio away.
    const auto run =
        runProgram (ffmpeg,
                    { "-nostdin", "-hide_banner", "-v", "verbose", "-i", dir.getChildFile ("in.wav").getFullPathName(),
                      "-af", "ebur128=framelog=verbose", "-f", "null", "-" },
                    dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;

    int compared = 0;
    for (const auto& line : juce::StringArray::fromLines (run.err))
    {
        if (!line.contains (" t: ") || !line.contains ("M:"))
            continue;
        const double t = line.fromFirstOccurrenceOf (" t: ", false, false).getDoubleValue();
        for (const auto& [label, curve] : { std::pair ("M:", "momentaryLufs"), std::pair ("S:", "shortTermLufs") })
        {
            const double theirs = line.fromFirstOccurrenceOf (label, false, false).trimStart().getDoubleValue();
            const double ours = seriesAt (page.report, "input", curve, t);
            // Skips the steps where either side has no value yet.
            if (theirs <= -120.0 || std::isnan (ours)) // -120.7: ffmpeg's window is not filled yet
                continue;
            EXPECT_NEAR (ours, theirs, 0.1) << curve << " at " << t << " s";
            ++compared;
        }
    }
    // Keeps the test from passing on an empty comparison if the log lines stop matching. Over 120
    // steps, momentary values start at step 4 and short-term ones at step 30, which gives 117 + 91
    // = 208 pairs.
    EXPECT_GT (compared, 200);
}

// A ten-hour programme's page stays small, and a single loud moment in it still shows.
TEST (HtmlReport, TenHoursStayUnderTwoMegabytesAndKeepTheirPeaks)
{
    // A real 5 s report supplies the structure; its curves are then replaced, which spares a
    // ten-hour render.
    auto report = renderPage (testFolder(), testSignal (48000 * 5)).report;
    constexpr int kSteps = 10 * 3600 * 10;
    constexpr int kLoudStep = kSteps / 3;
    // A var refers to its object rather than copying it, so setting the property changes the
    // report in place. The length has to match the new curves: 36000 s.
    report["input"].getDynamicObject()->setProperty ("seconds", kSteps * 0.1);
    for (const auto* meter : { "input", "output", "foldDown" })
        for (const auto* curve : { "momentaryLufs", "shortTermLufs" })
        {
            juce::Array<juce::var> values;
            // The saw-tooth from -23 to -23.999 makes neighbouring points differ, so the page
            // cannot stay small by merging equal ones.
            for (int i = 0; i < kSteps; ++i)
                values.add (i == kLoudStep ? -3.0 : -23.0 - 0.001 * (i % 1000));
            report["loudnessOverTime"][meter].getDynamicObject()->setProperty (curve, values);
        }

    const auto html = orvane::cli::HtmlReport (report, "test").page();
    // Six curves of 360000 steps are 2160000 values, more than the 2097152 bytes allowed, so the
    // page has to thin them out.
    EXPECT_LT (html.getNumBytesAsUTF8(), 2u * 1024 * 1024);

    const auto svgs = svgsOf (html);
    const auto* data = panelData (svgs, "Output");
    ASSERT_NE (data, nullptr);
    const auto* shortTerm = elementOfClass (data, "st");
    ASSERT_NE (shortTerm, nullptr);
    // The comma and the L enclose the whole y value, so 23 or 3.5 would not match.
    EXPECT_TRUE (shortTerm->getStringAttribute ("d").contains (",3L")) << "the loud step's -3 LUFS";
}

// Takes the first name found, the headless shell before the full browsers, or an empty string if
// there is none.
juce::String findChromium()
{
    for (const auto* name : { "chromium-headless-shell", "chromium", "chromium-browser" })
        if (const auto path = findProgram (name); path.isNotEmpty())
            return path;
    return {};
}

// A real browser draws the curves inside the plots, and the page is not blank.
TEST (HtmlReport, ChromiumDrawsTheCurvesInThePlots)
{
    const auto chromium = findChromium();
    if (chromium.isEmpty())
        GTEST_SKIP() << "no Chromium is installed (scripts/setup.sh installs chromium-headless-shell)";

    const auto dir = testFolder();
    const auto page = renderPage (dir, steppedTone());
    const auto png = dir.getChildFile ("report.png");
    // The browser gets a profile inside the test's folder, apart from any the user has open.
    // Scrollbars are hidden to keep them out of the screenshot.
    const auto run =
        runProgram (chromium,
                    { "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                      "--user-data-dir=" + dir.getChildFile ("profile").getFullPathName(), "--window-size=1000,1400",
                      "--screenshot=" + png.getFullPathName(), juce::URL (page.file).toString (false) },
                    dir);
    ASSERT_EQ (run.exitCode, 0) << run.err;
    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid()) << png.getFullPathName();

    // The plots' background, the short-term and the momentary colour of the page's style.
    const juce::Colour plot (0xfff4f6fa), shortTerm (0xff1d4ed8), momentary (0xff93b4f0);
    // Allows a total difference of 12 over the three channels, such as 4 in each, for pixels
    // blended slightly at a curve's edge.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                   std::abs (a.getBlue() - b.getBlue()) <=
               12;
    };
    juce::Rectangle<int> plots;
    int inPlots[2] = {}, outside[2] = {}, white = 0;
    const juce::Colour curves[2] = { shortTerm, momentary };
    // The first pass has to finish the bounding box of the plots before the second can tell inside
    // from outside.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                if (pass == 0)
                {
                    // The background is matched exactly. The box spans from the first plot to the
                    // last, gaps between them included.
                    if (pixel == plot)
                        plots = plots.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : plots.getUnion ({ x, y, 1, 1 });
                    white += pixel == juce::Colours::white ? 1 : 0;
                    continue;
                }
                for (int c = 0; c < 2; ++c)
                    if (near (pixel, curves[c]))
                        ++(plots.contains (x, y) ? inPlots[c] : outside[c]);
            }

    EXPECT_GT (plots.getWidth(), image.getWidth() / 2) << "the plots' background";
    EXPECT_GT (inPlots[0], 2000) << "short-term curve";
    EXPECT_GT (inPlots[1], 200) << "momentary curve";
    // Some curve colour may appear elsewhere on the page, up to a tenth of what the plots hold.
    EXPECT_LT (outside[0] + outside[1], (inPlots[0] + inPlots[1]) / 10) << "curve colours outside the plots";
    EXPECT_LT (white, image.getWidth() * image.getHeight() * 9 / 10) << "a blank page";
}
} // namespace
