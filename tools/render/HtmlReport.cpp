// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/HtmlReport.h"

#include "processor/ParameterTable.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace orvane::cli
{
namespace
{
// Every plot is 1000 units wide and scales to the page; plots share one left and right edge.
constexpr int kWidth = 1000, kLeft = 60, kRight = kLeft + HtmlReport::kPlotColumns;
// The 26 units below the plot hold the time labels, whose baseline sits 18 below it. A panel is
// thus 14 + 180 + 26 = 220 units high.
constexpr int kPlotTop = 14, kPlotHeight = 180, kPanelHeight = kPlotTop + kPlotHeight + 26;
// The LUFS axis, and also the limits that curves, bands and level lines are clamped to. Over a
// 180-unit plot its 60 LU come to 3 units per LU. The grid steps down from the top in tens, so the
// floor gets a line only while the two differ by a multiple of 10.
constexpr double kTopLufs = 0.0, kFloorLufs = -60.0;
// A target of -23 gives a band from -24 to -22. The legend spells out its ±1 LU as fixed text, so
// the two have to change together.
constexpr double kGoalToleranceLu = 1.0; // the band drawn around --target-lufs
constexpr double kAbsoluteGateLufs = -70.0; // below it no short-term value enters the range
// A channel with no level at all is drawn at this end too, as a bar of no width.
constexpr double kFloorDbfs = -60.0; // the channel bars' left end
constexpr double kHistogramSpanLu = 20.0; // the narrowest distribution drawn

// The class names here are the ones the markup below writes out. The order matters in one place:
// .line has to follow .st and .m, because it takes away the fill they set and equal selectors are
// settled by the later one. The non-scaling stroke under .data keeps line widths even, since the
// curves' transform stretches time and loudness by different factors.
const char* const kStyle = R"(
:root { --st: #1d4ed8; --m: #93b4f0; --tp: #7c3aed; --over: #dc2626; --goal: #15803d; --range: #f5b942; }
body { font: 15px/1.45 system-ui, sans-serif; color: #1f2430; margin: 0 auto; padding: 12px; max-width: 1060px; }
h1 { font-size: 1.4em; margin: 0.2em 0; } h2 { font-size: 1.15em; margin: 1.4em 0 0.4em; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 2px 14px; margin: 0; }
dt { color: #5a6170; } dd { margin: 0; overflow-wrap: anywhere; }
figure { margin: 0 0 10px; } figcaption { font-weight: 600; }
svg { width: 100%; height: auto; display: block; }
svg text { font: 13px system-ui, sans-serif; fill: #3b4252; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: 2px 10px; text-align: right; border-bottom: 1px solid #e3e7ee; white-space: nowrap; }
th:first-child, td:first-child { text-align: left; }
.legend { display: flex; flex-wrap: wrap; gap: 4px 18px; margin: 4px 0 8px; }
.legend svg { width: 34px; height: 12px; display: inline; vertical-align: middle; }
.plot-bg { fill: #f4f6fa; } .grid { stroke: #dde3ec; stroke-width: 1; }
.data * { vector-effect: non-scaling-stroke; stroke-linejoin: round; stroke-linecap: round; }
.st { stroke: var(--st); fill: var(--st); stroke-width: 2.5; }
.m { stroke: var(--m); fill: var(--m); stroke-width: 1.5; }
.line { fill: none; }
.integrated { stroke: #111; stroke-width: 1.5; stroke-dasharray: 9 5; }
.range { fill: var(--range); fill-opacity: 0.28; }
.goal { stroke: var(--goal); stroke-width: 1.5; stroke-dasharray: 2 3; } .goal-band { fill: var(--goal); fill-opacity: 0.12; }
.tp { stroke: var(--tp); stroke-width: 1.5; stroke-dasharray: 6 2 1 2; }
.tp.over { stroke: var(--over); } svg text.over, .over { fill: var(--over); color: var(--over); font-weight: 700; }
.peak { fill: #3b5b92; } .rms { fill: #9db4dc; } .lfe { fill-opacity: 0.45; }
.bin { fill: #6b8fd6; } .pct { stroke: #111; stroke-width: 1.5; stroke-dasharray: 5 3; }
@media (max-width: 600px) { body { font-size: 14px; padding: 6px; } svg text { font-size: 20px; } }
)";

juce::String escape (const juce::String& text)
{
    // The ampersand goes first: replaced later, it would hit the entities just made and turn
    // "&lt;" into "&amp;lt;". The double quote is covered so that the result also fits a
    // double-quoted attribute.
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("\"", "&quot;");
}

/** A number with at most `decimals` decimals, without trailing zeros. */
juce::String num (double value, int decimals)
{
    auto text = juce::String (value, decimals);
    // Zeros go only where there is a decimal point, or 100 would shrink to 1. They go before the
    // point does: 3.00 becomes "3." and then "3", while 12.50 becomes 12.5.
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A small negative such as -0.001 at two decimals, or a negated 0 LUFS, would otherwise reach
    // the page as "-0".
    return text == "-0" ? juce::String ("0") : text;
}

/** A figure to one decimal with its unit, as the summary prints it; "n/a" where it is null. */
juce::String figure (const juce::var& value, const char* unit, int decimals = 1)
{
    // The hyphen becomes a true minus sign, which suits text but is not valid in SVG coordinates;
    // those go through num() instead. The unit is added as it stands, so it must not need
    // escaping.
    return value.isVoid()
               ? juce::String ("n/a")
               : juce::String ((double) value, decimals).replace ("-", juce::String::fromUTF8 ("\u2212")) + " " + unit;
}

juce::String fileNameOf (const juce::var& path)
{
    // The path is taken from the report as plain text, so it skips the checks juce::File makes for
    // an absolute path. The name comes back unescaped, and the callers escape it.
    return juce::File::createFileWithoutCheckingPath (path.toString()).getFileName();
}

juce::String clock (double seconds, bool withTenths)
{
    // With tenths, 3725.5 s gives h = 1, m = 62 % 60 = 2 and s = 3725.5 - 3720 = 5.5, so
    // "1:02:05.5". Below an hour the minutes lead unpadded: 65 s without tenths is "1:05". The
    // padding width of 4 counts the point and the tenth.
    const auto whole = (long long) std::floor (seconds);
    const auto h = whole / 3600, m = whole / 60 % 60;
    const double s = seconds - (double) (whole - whole % 60);
    auto text = h > 0 ? juce::String (h) + ":" + juce::String (m).paddedLeft ('0', 2) : juce::String (m);
    const auto secondsText = withTenths ? juce::String (s, 1) : juce::String ((int) s);
    return text + ":" + secondsText.paddedLeft ('0', withTenths ? 4 : 2);
}

/** Ticks about a tenth of the span apart, at round times. */
double tickStep (double span)
{
    // The steps ascend, so the first that fits is the finest with at most ten intervals. A span of
    // 95 s fails at 5 s (19 intervals) and takes 10 s (9.5).
    for (const double step : { 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0 })
        if (span / step <= 10.0)
            return step;
    // Reached by spans over ten hours, the most that 3600 s steps cover in ten intervals.
    return 7200.0;
}

/** The SVG path of a series in data coordinates (seconds, -LUFS). Where there are more points
    than columns, each column's minimum and maximum make an envelope, so no peak is lost; null
    values break the path. */
juce::String curvePath (const juce::Array<juce::var>& series, double step, bool& envelope)
{
    // Having no more columns than points means that no column is empty. An empty series gives no
    // columns, so the loop that divides by their number never runs and the path stays empty.
    const int n = series.size(), columns = std::min (n, HtmlReport::kPlotColumns);
    envelope = n > columns;
    struct Column
    {
        // Time in seconds and the column's extremes in LUFS. Without an envelope a column holds
        // one point, so low and high are equal.
        double x, low, high;
    };
    // The unbroken stretch of defined columns collected so far; flush() turns it into one subpath.
    std::vector<Column> run;
    juce::String path;
    // Draws the run along its highs from left to right. An envelope then returns along the lows
    // from right to left and closes, which leaves a fillable outline. Values are negated because
    // SVG's y grows downwards.
    const auto flush = [&]
    {
        for (size_t i = 0; i < run.size(); ++i)
            path << (i == 0 ? "M" : "L") << num (run[i].x, 2) << "," << num (-run[i].high, 2);
        // A lone move draws nothing. The zero-length segment lets the round line cap from the
        // style show a single value as a dot.
        if (run.size() == 1 && !envelope)
            path << "h0";
        // The test comes before the decrement, so the unsigned index visits the last column down
        // to 0 and stops there.
        for (size_t i = run.size(); envelope && i-- > 0;)
            path << "L" << num (run[i].x, 2) << "," << num (-run[i].low, 2);
        if (envelope && !run.empty())
            path << "Z";
        // The next defined column then starts a new subpath with its own move, which leaves the
        // gap visible.
        run.clear();
    };
    for (int c = 0; c < columns; ++c)
    {
        // Each column starts where the one before it ended, so every value lands in exactly one.
        // Ten points in four columns split as 0-1, 2-4, 5-6 and 7-9. The product is formed in long
        // long because c * n can outgrow an int on long series.
        const int first = (int) ((long long) c * n / columns), last = (int) ((long long) (c + 1) * n / columns);
        // The extremes start reversed, at the opposite ends of the axis. As values are clamped to
        // that axis, the first one sets both.
        double low = kTopLufs, high = kFloorLufs;
        bool defined = false;
        for (int i = first; i < last; ++i)
            if (const auto& value = series.getReference (i); !value.isVoid())
            {
                const double v = juce::jlimit (kFloorLufs, kTopLufs, (double) value);
                low = std::min (low, v);
                high = std::max (high, v);
                defined = true;
            }
        // The x is the middle of the column's indices plus one, times the step, which puts value i
        // at (i + 1) * step. With a step of 0.1 s, indices 2 to 4 give (3 + 1) * 0.1 = 0.4 s. A
        // column breaks the run only if all its values are null; a single defined one keeps it
        // going.
        if (defined)
            run.push_back ({ ((first + last - 1) / 2.0 + 1.0) * step, low, high });
        else
            flush();
    }
    // A run that lasts to the end of the series meets no null to flush it.
    flush();
    return path;
}
} // namespace

HtmlReport::HtmlReport (juce::var r, juce::String v) : report (std::move (r)), version (std::move (v))
{
    // Read from the member, since the parameter has been moved from by now. A figure the report
    // lacks converts to 0, which loudnessPanel() allows for when it works out its span.
    seconds = report["input"]["seconds"];
    step = report["loudnessOverTime"]["stepSeconds"];
}

juce::String HtmlReport::page() const
{
    juce::String html;
    // The style goes in inline and the plots are inline SVG, so the page needs no other file. Each
    // section comes as finished markup with its own text already escaped, and must not be escaped
    // again here.
    html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>Quality control: " << escape (fileNameOf (report["input"]["file"])) << "</title>\n<style>" << kStyle
         << "</style>\n</head>\n<body>\n"
         << header() << loudnessPanels() << channels() << foldDown() << distribution() << figures()
         << "</body>\n</html>\n";
    return html;
}

juce::String HtmlReport::header() const
{
    const auto& input = report["input"];
    const auto& output = report["output"];
    const auto& settings = report["settings"];

    // Collects the parameters whose value differs from the default, compared exactly as a float.
    // One that the settings lack is passed over. A choice parameter's value is an index into its
    // names; any other prints as a number and its label, and trimEnd() drops the space that an
    // empty label leaves.
    juce::StringArray changed;
    for (const auto& info : orvane::kParameters)
        if (const auto value = settings["parameters"][info.id]; !value.isVoid() && (float) value != info.defaultValue)
            changed.add (escape (juce::String (info.name) + " " +
                                 (info.choices != nullptr ? orvane::choiceNames (info)[(int) value]
                                                          : num ((double) value, 2) + " " + info.label))
                             .trimEnd());

    juce::String text;
    // The description is inserted as markup, which lets some rows carry a highlighted span.
    // Callers therefore have to escape any text taken from the report.
    const auto row = [&text] (const char* term, const juce::String& description)
    {
        text << "<dt>" << term << "</dt><dd>" << description << "</dd>\n";
    };
    text << "<header>\n<h1>Quality control: " << escape (fileNameOf (input["file"])) << "</h1>\n<dl>\n";
    row ("Input", escape (input["file"].toString()) + " (" + juce::String ((int) input["channels"]) +
                      ((int) input["channels"] == 1 ? " channel)" : " channels)"));
    row ("Output", escape (output["file"].toString()) + ", " + escape (output["sampleFormat"].toString()));
    row ("Layout", escape (output["layout"].toString()));
    row ("Upmix mode", escape (settings["upmixMode"].toString()));
    // A preset made for another layout is still named, with both layouts in the warning style
    // after it.
    row ("Preset", settings["preset"].isVoid()
                       ? juce::String ("none")
                       : escape (settings["preset"].toString()) +
                             ((bool) settings["presetLayoutDiffers"]
                                  ? ", <span class=\"over\">made for " + escape (settings["presetLayout"].toString()) +
                                        ", not " + escape (output["layout"].toString()) + "</span>"
                                  : juce::String()));
    row ("Parameters", changed.isEmpty() ? juce::String ("all at their defaults")
                                         : "changed from the defaults: " + changed.joinIntoString (", "));
    row ("Rate", num ((double) input["sampleRate"], 0) + " Hz");
    row ("Length", clock (seconds, true) + " (" + juce::String ((juce::int64) input["frames"]) + " frames)");
    // The row appears only if the report holds a goal object. Any mode other than "target" reads
    // as matching the input.
    if (const auto& goal = report["loudnessGoal"]; goal.isObject())
        row ("Loudness goal", (goal["mode"] == "target" ? "target " : "match the input, ") +
                                  figure (goal["targetLufs"], "LUFS") + ", out_gain moved by " +
                                  figure (goal["outGainOffsetDb"], "dB", 2) +
                                  ((bool) goal["clamped"] ? " (clamped to out_gain's range)" : ""));
    // The match gain is looked up by presence, not value: without the member the phrase is left
    // out, while a null one would read "n/a". Clipped samples are mentioned only when there are
    // some.
    if (const auto& preview = report["binaural"]; preview.isObject())
        row ("Headphone preview",
             escape (fileNameOf (preview["file"])) + ", " + figure (preview["integratedLufs"], "LUFS") +
                 ", true peak " + figure (preview["truePeakDbtp"], "dBTP") +
                 (preview.hasProperty ("matchGainDb")
                      ? ", matched to the input at " + figure (preview["matchGainDb"], "dB")
                      : juce::String()) +
                 ((juce::int64) preview["clippedSamples"] > 0
                      ? ", <span class=\"over\">" + juce::String ((juce::int64) preview["clippedSamples"]) +
                            " samples clipped</span>"
                      : juce::String()));
    row ("Renderer", "orvane-upmix " + escape (version));
    text << "</dl>\n</header>\n";
    return text;
}

juce::String HtmlReport::loudnessPanels() const
{
    juce::String text;
    // The viewBox has the size the style gives a legend icon, 34 by 12 pixels, so shapes are drawn
    // in pixels. They use the plots' own classes and follow changes to the style. The words beside
    // them say the same, so they are hidden from screen readers.
    const auto swatch = [] (const juce::String& shape)
    {
        return "<svg viewBox=\"0 0 34 12\" aria-hidden=\"true\">" + shape + "</svg> ";
    };
    text << "<section>\n<h2>Loudness over time</h2>\n<div class=\"legend\">"
         << "<span>" << swatch ("<line class=\"st\" x1=\"2\" y1=\"6\" x2=\"32\" y2=\"6\"/>")
         << "short-term (3 s), bold</span>"
         << "<span>" << swatch ("<line class=\"m\" x1=\"2\" y1=\"6\" x2=\"32\" y2=\"6\"/>")
         << "momentary (400 ms), thin</span>"
         << "<span>" << swatch ("<line class=\"integrated\" x1=\"2\" y1=\"6\" x2=\"32\" y2=\"6\"/>")
         << "integrated, dashed</span>"
         << "<span>" << swatch ("<rect class=\"range\" x=\"2\" y=\"1\" width=\"30\" height=\"10\"/>")
         << "loudness range, band</span>"
         << "<span>" << swatch ("<line class=\"goal\" x1=\"2\" y1=\"6\" x2=\"32\" y2=\"6\"/>")
         << "target, dotted, &#177;1 LU band</span>"
         << "<span>" << swatch ("<line class=\"tp\" x1=\"17\" y1=\"0\" x2=\"17\" y2=\"12\"/>")
         << "true peak, at its time (<span class=\"over\">bold red</span> above the ceiling)</span></div>\n"
         << loudnessPanel ("input", "Input") << loudnessPanel ("output", "Output")
         << loudnessPanel ("foldDown", "Fold-down to stereo") << "</section>\n";
    return text;
}

juce::String HtmlReport::loudnessPanel (const char* member, const juce::String& title) const
{
    // One key serves the whole panel: it picks the summary figures here, the curves in
    // loudnessOverTime and the figure's id. A signal therefore needs the same member name in both
    // parts of the report.
    const auto& figures =
        juce::String (member) == "foldDown" ? report["foldDown"]["loudness"] : report[member]["loudness"];
    const auto& series = report["loudnessOverTime"][member];
    // Stays above zero even for an input of no length, falling back to one step or 0.1 s, because
    // xOf() and the data transform both divide by it.
    const double span = std::max (seconds, step > 0.0 ? step : 0.1);
    // The output's ceiling serves all three panels, so the input and the fold-down are held
    // against it too.
    const double ceiling = report["output"]["truePeakMaxDbtp"];
    const auto& peak = figures["truePeakDbtp"];
    // Only a peak strictly above the ceiling counts; one exactly at it is still within.
    const bool over = !peak.isVoid() && (double) peak > ceiling;
    // The leading space lets it be appended to another class, as in "tp over". Where it stands
    // alone it is trimmed.
    const auto overClass = juce::String (over ? " over" : "");

    juce::String text;
    text << "<figure id=\"loudness-" << member << "\">\n<figcaption>" << title << ": integrated "
         << figure (figures["integratedLufs"], "LUFS") << ", range " << figure (figures["rangeLu"], "LU")
         << ", <span class=\"" << overClass.trim() << "\">true peak " << figure (peak, "dBTP");
    if (!series["truePeakSeconds"].isVoid())
        text << " at " << clock ((double) series["truePeakSeconds"], true);
    text << (over ? ", above" : ", within") << " the " << figure (ceiling, "dBTP") << " ceiling</span>";
    if (figures["notMeasurableReason"].isString())
        text << "; loudness not measured: " << escape (figures["notMeasurableReason"].toString());
    text << "</figcaption>\n";

    const double lufsScale = kPlotHeight / (kTopLufs - kFloorLufs);
    // With 3 units per LU, -23 LUFS lies at 14 + 23 * 3 = 83. Values off the axis are held at its
    // edge, so labels stay inside the plot.
    const auto yOf = [&] (double lufs)
    {
        return kPlotTop + (kTopLufs - juce::jlimit (kFloorLufs, kTopLufs, lufs)) * lufsScale;
    };
    const auto xOf = [&] (double t)
    {
        return kLeft + t / span * (kRight - kLeft);
    };

    text << "<svg viewBox=\"0 0 " << kWidth << " " << kPanelHeight << "\" role=\"img\" aria-label=\"" << title
         << " loudness over time\">\n"
         << "<rect class=\"plot-bg\" x=\"" << kLeft << "\" y=\"" << kPlotTop << "\" width=\"" << (kRight - kLeft)
         << "\" height=\"" << kPlotHeight << "\"/>\n";
    // Draws 0 to -60 in tens. The extra 4 units lower the text's baseline so that the digits sit
    // level with their line.
    for (double lufs = kTopLufs; lufs >= kFloorLufs; lufs -= 10.0)
        text << "<line class=\"grid\" x1=\"" << kLeft << "\" x2=\"" << kRight << "\" y1=\"" << num (yOf (lufs), 1)
             << "\" y2=\"" << num (yOf (lufs), 1) << "\"/><text x=\"" << (kLeft - 6) << "\" y=\""
             << num (yOf (lufs) + 4, 1) << "\" text-anchor=\"end\">" << num (lufs, 0) << "</text>\n";
    const double tick = tickStep (span);
    // The small allowance keeps the last tick when the span falls short of it by a rounding error.
    // Labels in the last 20 units end at their tick rather than centring on it, and tenths are
    // shown only for the half-second step, whose labels would otherwise repeat.
    for (double t = 0.0; t <= span + 1e-9; t += tick)
        text << "<line class=\"grid\" x1=\"" << num (xOf (t), 1) << "\" x2=\"" << num (xOf (t), 1) << "\" y1=\""
             << kPlotTop << "\" y2=\"" << (kPlotTop + kPlotHeight) << "\"/><text x=\"" << num (xOf (t), 1) << "\" y=\""
             << (kPlotTop + kPlotHeight + 18) << "\" text-anchor=\"" << (xOf (t) > kRight - 20 ? "end" : "middle")
             << "\">" << clock (t, tick < 1.0) << "</text>\n";
    text << "<text x=\"6\" y=\"" << (kPlotTop + 10) << "\">LUFS</text>\n";

    // The data in seconds and LUFS (y is -LUFS), mapped onto the plot by one transform.
    text << "<g class=\"data\" transform=\"matrix(" << num ((kRight - kLeft) / span, 6) << " 0 0 " << num (lufsScale, 6)
         << " " << kLeft << " " << num (kPlotTop + kTopLufs * lufsScale, 3) << ")\">\n";
    // Takes LUFS and draws in data coordinates, where the top edge is -high. For -24 to -22 that
    // is y = 22 and height 2, which the transform puts at 80 to 86 in the plot. Clamping both ends
    // first keeps the band inside the axis; low must not exceed high, as SVG accepts no negative
    // height.
    const auto band = [&] (const char* cls, double low, double high)
    {
        low = juce::jlimit (kFloorLufs, kTopLufs, low);
        high = juce::jlimit (kFloorLufs, kTopLufs, high);
        text << "<rect class=\"" << cls << "\" x=\"0\" width=\"" << num (span, 3) << "\" y=\"" << num (-high, 2)
             << "\" height=\"" << num (high - low, 2) << "\"/>\n";
    };
    const auto level = [&] (const char* cls, double lufs)
    {
        const auto y = num (-juce::jlimit (kFloorLufs, kTopLufs, lufs), 2);
        text << "<line class=\"" << cls << "\" x1=\"0\" x2=\"" << num (span, 3) << "\" y1=\"" << y << "\" y2=\"" << y
             << "\"/>\n";
    };
    const auto& goal = report["loudnessGoal"];
    // A goal that matches the input draws no target line or band, and a target is drawn only in
    // the output's panel.
    const bool hasTarget = goal.isObject() && goal["mode"] == "target";
    // SVG paints in document order, so the bands come before the curves and lie behind them.
    if (hasTarget && juce::String (member) == "output")
        band ("goal-band", (double) goal["targetLufs"] - kGoalToleranceLu,
              (double) goal["targetLufs"] + kGoalToleranceLu);
    if (!series["rangeLowLufs"].isVoid())
        band ("range", series["rangeLowLufs"], series["rangeHighLufs"]);
    // Momentary comes first so that the bolder short-term curve lies on top of it.
    for (const auto* curve : { "momentaryLufs", "shortTermLufs" })
        if (const auto* values = series[curve].getArray())
        {
            // curvePath() sets this to say how its path is to be painted: an envelope is a closed
            // outline and keeps its fill, while a plain curve gets the "line" class, which removes
            // it.
            bool envelope = false;
            const auto path = curvePath (*values, step, envelope);
            text << "<path class=\"" << (juce::String (curve) == "shortTermLufs" ? "st" : "m")
                 << (envelope ? "" : " line") << "\" d=\"" << path << "\"/>\n";
        }
    if (!figures["integratedLufs"].isVoid())
        level ("integrated", figures["integratedLufs"]);
    if (hasTarget && juce::String (member) == "output")
        level ("goal", goal["targetLufs"]);
    // The line spans the full height because it marks only when the peak occurred. Its level is in
    // dBTP, which this axis does not show, and is given by the label.
    if (!series["truePeakSeconds"].isVoid())
    {
        const auto t = num ((double) series["truePeakSeconds"], 3);
        text << "<line class=\"tp" << overClass << "\" x1=\"" << t << "\" x2=\"" << t << "\" y1=\""
             << num (-kTopLufs, 2) << "\" y2=\"" << num (-kFloorLufs, 2) << "\"/>\n";
    }
    // The group ends before the labels because its transform scales the two axes differently and
    // would distort the text.
    text << "</g>\n";

    // Labels in plot units, beside what they name.
    const auto label = [&] (double x, double y, const juce::String& words, const juce::String& cls)
    {
        // Near the right edge a label ends 4 units before its point instead of starting 4 after
        // it. The integrated label, placed at kRight, always takes this side.
        const bool right = x > kRight - 160;
        text << "<text x=\"" << num (right ? x - 4 : x + 4, 1) << "\" y=\"" << num (y, 1) << "\""
             << (right ? " text-anchor=\"end\"" : "") << (cls.isNotEmpty() ? " class=\"" + cls + "\"" : "") << ">"
             << words << "</text>\n";
    };
    if (!figures["integratedLufs"].isVoid())
        label (kRight, yOf (figures["integratedLufs"]) - 4, "I " + figure (figures["integratedLufs"], "LUFS"), {});
    if (hasTarget && juce::String (member) == "output")
        label (kLeft, yOf (goal["targetLufs"]) - 4, "target " + figure (goal["targetLufs"], "LUFS"), {});
    if (!series["truePeakSeconds"].isVoid())
        label (xOf (series["truePeakSeconds"]), kPlotTop + 14, "TP " + figure (peak, "dBTP"), overClass.trim());
    text << "</svg>\n</figure>\n";
    return text;
}

juce::String HtmlReport::channels() const
{
    // Without a channel list the whole section is left out, heading included.
    const auto* outputs = report["outputChannels"].getArray();
    if (outputs == nullptr)
        return {};
    // A row is 26 units: a bar of 20 with 3 to spare above and below. The names stand left of the
    // bars and the figures right of them.
    constexpr int kRow = 26, kBarLeft = 150, kBarRight = 760;
    // Six channels make 6 * 26 + 30 = 186 units. The grid lines stop 24 above the bottom, just
    // past the last row, and the dB labels fill the rest.
    const int height = kRow * outputs->size() + 30;
    // Null is tested first because it would convert to 0, which is full scale, and draw a silent
    // channel as the longest bar. For a real level, -20 dBFS gives 150 + 40 / 60 * 610, about
    // 556.7.
    const auto xOf = [] (const juce::var& db)
    {
        const double clamped = db.isVoid() ? kFloorDbfs : juce::jlimit (kFloorDbfs, 0.0, (double) db);
        return kBarLeft + (clamped - kFloorDbfs) / -kFloorDbfs * (kBarRight - kBarLeft);
    };

    juce::String text;
    text << "<section>\n<h2>Channels</h2>\n<p>Peak (dark, full height) and RMS (light, inner bar) per output "
            "channel, in dBFS.</p>\n<svg viewBox=\"0 0 "
         << kWidth << " " << height
         << "\" role=\"img\" "
            "aria-label=\"Peak and RMS per output channel\">\n";
    for (double db = kFloorDbfs; db <= 0.0; db += 10.0)
        text << "<line class=\"grid\" x1=\"" << num (xOf (db), 1) << "\" x2=\"" << num (xOf (db), 1)
             << "\" y1=\"0\" y2=\"" << (height - 24) << "\"/><text x=\"" << num (xOf (db), 1) << "\" y=\""
             << (height - 6) << "\" text-anchor=\"middle\">" << num (db, 0) << "</text>\n";
    for (int c = 0; c < outputs->size(); ++c)
    {
        const auto& channel = outputs->getReference (c);
        const bool lfe = channel["wavChannel"] == "LFE";
        // Both bars start from this y. The RMS bar is half as high, set 5 units lower and drawn
        // second, so it shows on top of the peak bar, centred in it.
        const int y = c * kRow + 3;
        const auto lfeClass = juce::String (lfe ? " lfe" : "");
        text << "<text x=\"0\" y=\"" << (y + 15) << "\">" << escape (channel["wavChannel"].toString()) << " ("
             << escape (channel["name"].toString()) << ")" << (lfe ? "*" : "") << "</text>\n"
             << "<rect class=\"peak" << lfeClass << "\" x=\"" << kBarLeft << "\" y=\"" << y << "\" width=\""
             << num (xOf (channel["peakDbfs"]) - kBarLeft, 1) << "\" height=\"20\"/>\n"
             << "<rect class=\"rms" << lfeClass << "\" x=\"" << kBarLeft << "\" y=\"" << (y + 5) << "\" width=\""
             << num (xOf (channel["rmsDbfs"]) - kBarLeft, 1) << "\" height=\"10\"/>\n"
             << "<text x=\"" << (kBarRight + 10) << "\" y=\"" << (y + 15) << "\">peak "
             << figure (channel["peakDbfs"], "") << " RMS " << figure (channel["rmsDbfs"], "dBFS") << "</text>\n";
    }
    text << "</svg>\n<p>* LFE is left out of the loudness (ITU-R BS.1770-4), and drawn lighter.</p>\n</section>\n";
    return text;
}

juce::String HtmlReport::foldDown() const
{
    const auto& fold = report["foldDown"];
    juce::String text;
    text << "<section>\n<h2>Fold-down check</h2>\n<p>" << escape (fold["method"].toString()) << ".</p>\n"
         << "<div class=\"scroll\"><table>\n<tr><th>Side</th><th>Level difference</th><th>Correlation</th></tr>\n";
    // The side is both the report's key and the word printed. The correlation has no unit, so it
    // does its own null check instead of using figure().
    for (const auto* side : { "left", "right" })
        text << "<tr><td>" << side << "</td><td>" << figure (fold[side]["levelDifferenceDb"], "dB") << "</td><td>"
             << (fold[side]["correlation"].isVoid() ? juce::String ("n/a")
                                                    : juce::String ((double) fold[side]["correlation"], 3))
             << "</td></tr>\n";
    text << "</table></div>\n</section>\n";
    return text;
}

juce::String HtmlReport::distribution() const
{
    const auto& series = report["loudnessOverTime"]["output"];
    const auto* values = series["shortTermLufs"].getArray();
    // The short-term values that count: nulls and anything below the gate are dropped, while a
    // value exactly at the gate stays.
    std::vector<double> kept;
    if (values != nullptr)
        for (const auto& value : *values)
            if (!value.isVoid() && (double) value >= kAbsoluteGateLufs)
                kept.push_back (value);

    juce::String text;
    text << "<section>\n<h2>Short-term distribution (output)</h2>\n";
    // Leaving here is what makes the rest valid: the extremes below are dereferenced and the bars
    // are divided by the tallest bin, and both need at least one value.
    if (kept.empty())
    {
        text << "<p>No short-term loudness: the output is silent or shorter than 3 s.</p>\n</section>\n";
        return text;
    }

    // One bin per LU from the quietest value to the loudest, over at least kHistogramSpanLu.
    const auto [lowest, highest] = std::minmax_element (kept.begin(), kept.end());
    // Values from -25.3 to -18.2 touch 8 whole-LU bins, so 12 of the 20 are spare.
    const double spare = std::max (0.0, kHistogramSpanLu - (std::floor (*highest) + 1.0 - std::floor (*lowest)));
    // Half the spare goes below, rounded down to whole LU so that bin edges stay on whole numbers.
    // In the same example first = floor(-25.3 - 6) = -32 and last = -32 + 20 = -12, which leaves 6
    // empty bins on each side. Data wider than 20 LU has no spare and runs from its own lowest
    // floor to one past its highest.
    const double first = std::floor (*lowest - std::floor (spare / 2.0)),
                 last = first + std::max (kHistogramSpanLu, std::floor (*highest) + 1.0 - first);
    std::vector<int> bins ((size_t) (last - first), 0);
    // No value lies below first, so the difference is never negative and converts cleanly to an
    // index. The cap keeps that index inside the vector.
    for (const double v : kept)
        ++bins[std::min (bins.size() - 1, (size_t) (v - first))];
    // At least 1, because some value was kept and each one lands in a bin.
    const int tallest = *std::max_element (bins.begin(), bins.end());

    // The 20 units on top make room for the percentile labels, which sit 5 above the plot.
    constexpr int kTop = 20, kHeight = 160;
    const auto xOf = [&] (double lufs)
    {
        return kLeft + (lufs - first) / (last - first) * (kRight - kLeft);
    };
    text << "<p>Share of the output's short-term values (every 100 ms, above " << figure (kAbsoluteGateLufs, "LUFS")
         << ") per LU; dashed: the loudness range's 10th and 95th percentiles.</p>\n<svg viewBox=\"0 0 " << kWidth
         << " " << (kTop + kHeight + 26) << "\" role=\"img\" aria-label=\"Short-term loudness histogram\">\n"
         << "<rect class=\"plot-bg\" x=\"" << kLeft << "\" y=\"" << kTop << "\" width=\"" << (kRight - kLeft)
         << "\" height=\"" << kHeight << "\"/>\n";
    for (size_t b = 0; b < bins.size(); ++b)
    {
        // Bars are scaled to the tallest bin, which fills the height, so they compare bins and do
        // not read as percentages. The cast keeps the division from truncating to whole numbers.
        const double h = (double) bins[b] / tallest * kHeight;
        // Starting half a unit in and being one unit narrower leaves a gap of one unit between
        // neighbouring bars.
        text << "<rect class=\"bin\" x=\"" << num (xOf (first + (double) b) + 0.5, 1) << "\" y=\""
             << num (kTop + kHeight - h, 1) << "\" width=\"" << num (xOf (first + 1.0) - xOf (first) - 1.0, 1)
             << "\" height=\"" << num (h, 1) << "\"/>\n";
    }
    // Keeps the axis to 13 labels at most: 20 LU gives ceil(1.67) = 2, so every second edge is
    // labelled. Being a whole number, it also keeps the labels on bin edges.
    const int labelEvery = (int) std::ceil ((last - first) / 12.0);
    for (double lufs = first; lufs <= last; lufs += labelEvery)
        text << "<text x=\"" << num (xOf (lufs), 1) << "\" y=\"" << (kTop + kHeight + 18)
             << "\" text-anchor=\"middle\">" << num (lufs, 0) << "</text>\n";
    // The 10th percentile's label reads leftwards and the 95th's rightwards, so close ends stay legible.
    for (const auto& [key, name, anchor] :
         { std::tuple ("rangeLowLufs", "10th", "end"), std::tuple ("rangeHighLufs", "95th", "start") })
        if (!series[key].isVoid())
        {
            const auto x = num (xOf (series[key]), 1);
            text << "<line class=\"pct\" x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << kTop << "\" y2=\""
                 << (kTop + kHeight) << "\"/><text x=\"" << x << "\" y=\"" << (kTop - 5) << "\" text-anchor=\""
                 << anchor << "\">" << name << " " << figure (series[key], "LUFS") << "</text>\n";
        }
    text << "<text x=\"6\" y=\"" << (kTop + kHeight + 18) << "\">LUFS</text>\n</svg>\n</section>\n";
    return text;
}

juce::String HtmlReport::figures() const
{
    juce::String text;
    text << "<section>\n<h2>Figures</h2>\n<div class=\"scroll\"><table>\n<tr><th>Loudness</th><th>integrated</th>"
            "<th>range</th><th>true peak</th><th>max momentary</th><th>max short-term</th></tr>\n";
    // The printed name is kept apart from the report's key, as "fold-down" is not spelled like its
    // member. Missing figures come out as "n/a", so each row keeps all its cells.
    for (const auto& [name, loudness] :
         { std::pair ("input", report["input"]["loudness"]), std::pair ("output", report["output"]["loudness"]),
           std::pair ("fold-down", report["foldDown"]["loudness"]) })
        text << "<tr><td>" << name << "</td><td>" << figure (loudness["integratedLufs"], "LUFS") << "</td><td>"
             << figure (loudness["rangeLu"], "LU") << "</td><td>" << figure (loudness["truePeakDbtp"], "dBTP")
             << "</td><td>" << figure (loudness["maxMomentaryLufs"], "LUFS") << "</td><td>"
             << figure (loudness["maxShortTermLufs"], "LUFS") << "</td></tr>\n";
    text << "</table></div>\n<div class=\"scroll\"><table>\n<tr><th>Channel</th><th>peak</th><th>RMS</th></tr>\n";
    // A side whose list is missing adds no rows. The WAV channel is put in brackets only where the
    // report names one.
    for (const auto& [side, member] : { std::pair ("Input", "inputChannels"), std::pair ("Output", "outputChannels") })
        if (const auto* channels = report[member].getArray())
            for (const auto& channel : *channels)
                text << "<tr><td>" << side << " " << escape (channel["name"].toString())
                     << (channel["wavChannel"].isVoid() ? juce::String()
                                                        : " (" + escape (channel["wavChannel"].toString()) + ")")
                     << "</td><td>" << figure (channel["peakDbfs"], "dBFS") << "</td><td>"
                     << figure (channel["rmsDbfs"], "dBFS") << "</td></tr>\n";
    text << "</table></div>\n<p>";
    // Writes a sentence only for a count above zero. A missing member converts to 0, so a report
    // without a headphone preview needs no check of its own, and with nothing to tell the
    // paragraph stays empty.
    const auto count = [&text] (const juce::var& value, const char* what)
    {
        if ((juce::int64) value > 0)
            text << "<span class=\"over\">" << juce::String ((juce::int64) value) << " " << what << "</span>. ";
    };
    count (report["output"]["clippedSamples"], "samples clipped by the output's format");
    count (report["binaural"]["clippedSamples"], "samples clipped by the headphone preview's format");
    count (report["input"]["nonFiniteInputSamples"], "input samples were not finite and were rendered as 0");
    count (report["input"]["loudness"]["outOfRangeSamples"], "input samples out of the meter's range, measured as 0");
    count (report["output"]["loudness"]["outOfRangeSamples"], "output samples out of the meter's range, measured as 0");
    text << "</p>\n</section>\n";
    return text;
}
} // namespace orvane::cli
