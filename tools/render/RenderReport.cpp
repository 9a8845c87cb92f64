// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderReport.h"

#include "processor/ParameterAccess.h"
#include "processor/ParameterTable.h"

namespace orvane::cli
{
namespace
{
// Turns the figures of one finished render into a JSON tree, console text and a list of one-line
// warnings. All three draw on the same render details, layout and signal measurements, so the
// signal must have received its last block before any of them is asked for. The JSON path attaches
// its input and output objects first, because the signal report then looks them up by name to add
// loudness to them. Figures that could not be measured become null in JSON, while the text words
// them differently or leaves them out. The true-peak, preset-layout and gain helpers at the end
// hold the rules that the JSON and text paths share.
const char* formatName (SampleFormat format)
{
    // Any value other than the two integer formats falls through to the float name, so a new
    // format needs its own case here.
    return format == SampleFormat::int16 ? "16-bit" : format == SampleFormat::int24 ? "24-bit" : "32-bit float";
}
} // namespace

// The details are moved in and owned, but the layout and the signal are kept as references, so
// both must outlive this object.
RenderReport::RenderReport (Details d, const OutputLayout& l, const SignalReport& s)
    : details (std::move (d)), layout (l), signal (s)
{
}

juce::var RenderReport::document (juce::AudioProcessor& processor) const
{
    // The holder on the next line owns this reference-counted object, so the raw pointer stays
    // usable for as long as the holder lives.
    auto* json = new juce::DynamicObject();
    const juce::var jsonHolder (json);
    // The sample rate must have been set above 0 for a finite result: 96000 frames at 48000 Hz
    // give 2.0 seconds.
    const double seconds = (double) details.frames / details.sampleRate;

    auto* source = new juce::DynamicObject();
    source->setProperty ("file", details.inputName);
    source->setProperty ("channels", details.inputChannels);
    source->setProperty ("sampleRate", details.sampleRate);
    source->setProperty ("frames", details.frames);
    source->setProperty ("seconds", seconds);
    source->setProperty ("nonFiniteInputSamples", details.nonFiniteInputSamples);
    // SignalReport::addToJson finds this object under the name "input", so renaming the member
    // would drop the input's loudness from the report.
    json->setProperty ("input", source);

    auto* target = new juce::DynamicObject();
    target->setProperty ("file", details.outputName);
    target->setProperty ("layout", layout.name());
    // Written as a hex string, not a number: a mask of 1599 reads "0x63f".
    target->setProperty ("channelMask", "0x" + juce::String::toHexString ((juce::int64) layout.channelMask()));
    target->setProperty ("sampleFormat", formatName (details.format));
    target->setProperty ("blockSize", details.blockSize);
    target->setProperty ("compensatedLatencySamples", details.compensatedLatency);
    target->setProperty ("clippedSamples", details.clippedSamples);
    target->setProperty ("truePeakMaxDbtp", details.truePeakMaxDbtp);
    // Has three states: null when there is no true peak to judge, otherwise true or false.
    // truePeakAboveMax() alone cannot tell "not measured" from "not above", as it is empty for
    // both.
    target->setProperty ("truePeakAboveMax", details.measured && signal.outputLoudness().truePeakDbtp
                                                 ? juce::var (truePeakAboveMax().has_value())
                                                 : juce::var());
    json->setProperty ("output", target);

    juce::var goalJson;
    // Without a goal the member is still written, as null, so readers can rely on the key being
    // there.
    if (const auto& goal = details.loudnessGoal)
    {
        auto* object = new juce::DynamicObject();
        // The var shares the object rather than copying it, so the properties set through the
        // pointer below end up in goalJson.
        goalJson = object;
        object->setProperty ("mode", goal->matchInput ? "match input" : "target");
        object->setProperty ("targetLufs", goal->targetLufs);
        object->setProperty ("measuredLufs", goal->measuredLufs);
        object->setProperty ("outGainOffsetDb", goal->outGainOffsetDb);
        object->setProperty ("clamped", goal->clamped);
    }
    json->setProperty ("loudnessGoal", goalJson);

    auto* settings = new juce::DynamicObject();
    settings->setProperty ("preset", details.preset.isNotEmpty() ? juce::var (details.preset) : juce::var());
    settings->setProperty ("presetLayout",
                           details.presetLayout.isNotEmpty() ? juce::var (details.presetLayout) : juce::var());
    settings->setProperty ("presetLayoutDiffers", presetLayoutDiffers());
    settings->setProperty ("upmixMode", details.upmixMode);
    auto* values = new juce::DynamicObject();
    // Values are read from the processor at the time of this call, so its parameters must still be
    // those it rendered with.
    for (const auto& info : orvane::kParameters)
        values->setProperty (info.id, orvane::ParameterAccess::get (processor, info.id));
    settings->setProperty ("parameters", values);
    json->setProperty ("settings", settings);

    juce::var previewJson;
    if (const auto& preview = details.preview)
    {
        auto* object = new juce::DynamicObject();
        previewJson = object;
        object->setProperty ("file", preview->fileName);
        object->setProperty ("integratedLufs",
                             preview->integratedLufs ? juce::var (*preview->integratedLufs) : juce::var());
        object->setProperty ("truePeakDbtp", preview->truePeakDbtp ? juce::var (*preview->truePeakDbtp) : juce::var());
        object->setProperty ("clippedSamples", preview->clippedSamples);
        // Unlike the two measured figures above, this key is left out altogether when no matching
        // gain was applied.
        if (preview->matchGainDb)
            object->setProperty ("matchGainDb", *preview->matchGainDb);
    }
    json->setProperty ("binaural", previewJson);

    // Has to follow the "input" and "output" members set above: it adds a loudness object to each
    // and silently skips one it cannot find.
    signal.addToJson (*json);
    return jsonHolder;
}

juce::String RenderReport::json (const juce::var& document)
{
    return juce::JSON::toString (document) + "\n";
}

juce::String RenderReport::summary() const
{
    juce::String text;
    text << "Rendered " << juce::File (details.inputName).getFileName() << " -> "
         << juce::File (details.outputName).getFileName() << ": " << layout.name() << ", "
         << juce::String (details.sampleRate, 0) << " Hz, " << formatName (details.format) << ", "
         << juce::String ((double) details.frames / details.sampleRate, 1) << " s, " << details.upmixMode << " upmix";
    if (details.compensatedLatency > 0)
        text << " (its " << details.compensatedLatency << "-sample latency compensated)";
    text << "\n";
    // Both names are needed to explain the mismatch; a preset without a layout of its own never
    // gets here.
    if (presetLayoutDiffers())
        text << "Preset \"" << details.preset << "\" is made for " << details.presetLayout << ", and this render is "
             << layout.name() << "; --layout " << details.presetLayout << " renders the layout it is made for\n";
    text << signal.summaryText();

    // The first gain is the whole out_gain rendered with, the one in brackets just the part added
    // for the goal, for example "out_gain -3.50 dB (+2.25 dB)". Negative numbers bring their own
    // sign, so only the plus is added by hand.
    if (const auto& goal = details.loudnessGoal)
        text << "Loudness " << (goal->matchInput ? "matched to the input" : "targeted") << ": "
             << juce::String (goal->targetLufs, 1) << " LUFS, with out_gain " << juce::String (details.outGainDb, 2)
             << " dB (" << (goal->outGainOffsetDb >= 0.0 ? "+" : "") << juce::String (goal->outGainOffsetDb, 2)
             << " dB)" << (goal->clamped ? ", clamped to out_gain's range" : "") << "\n";

    if (details.preview)
        text << details.preview->summary();

    if (details.clippedSamples > 0)
    {
        text << "Warning: " << juce::String (details.clippedSamples) << " samples clipped";
        // A concrete gain can be suggested only from a measured true peak; without one the advice
        // stays general.
        if (const auto peak = signal.outputLoudness().truePeakDbtp)
            text << " (true peak " << juce::String (*peak, 1) << " dBTP); out_gain "
                 << juce::String (outGainForCeiling (*peak), 1) << " dB keeps the true peak at "
                 << juce::String (details.truePeakMaxDbtp, 1) << " dBTP, or use --bits 32f\n";
        else
            text << "; lower out_gain or use --bits 32f\n";
    }
    return text;
}

juce::StringArray RenderReport::warnings() const
{
    juce::StringArray lines;
    if (details.nonFiniteInputSamples > 0)
        lines.add (juce::String (details.nonFiniteInputSamples) +
                   " input samples were not finite numbers (NaN or infinity); they were replaced with 0");

    const auto& goal = details.loudnessGoal;
    // Compares against the loudness measured on the finished output, not goal->measuredLufs, which
    // dates from before the offset. An output with no integrated loudness gives no warning, as
    // there is no figure to quote.
    if (const auto reached = signal.outputLoudness().integratedLufs; goal && goal->clamped && reached)
        lines.add ("out_gain stops at " + juce::String (details.outGainDb, 1) + " dB, so the output reaches " +
                   juce::String (*reached, 1) + " LUFS, not " + juce::String (goal->targetLufs, 1) + " LUFS");

    if (details.preview && details.preview->warning().isNotEmpty())
        lines.add (details.preview->warning());

    // Raised only when a loudness goal was set. Without one, the excess still shows in the JSON as
    // truePeakAboveMax.
    if (const auto peak = truePeakAboveMax(); goal && peak)
        lines.add ("the output's true peak is " + juce::String (*peak, 1) + " dBTP, above --true-peak-max " +
                   juce::String (details.truePeakMaxDbtp, 1) + " dBTP; nothing was limited");
    return lines;
}

juce::String RenderReport::Preview::summary() const
{
    const auto figure = [] (const std::optional<double>& value, const char* unit)
    {
        return value ? juce::String (*value, 1) + " " + unit : juce::String ("not measurable");
    };
    // The optional parts bring their own leading comma, so the line reads correctly with either,
    // both or neither of them.
    return "Headphone preview " + juce::File (fileName).getFileName() + ": " + figure (integratedLufs, "LUFS") +
           " integrated, true peak " + figure (truePeakDbtp, "dBTP") +
           (matchGainDb ? ", matched to the input at " + juce::String (*matchGainDb, 1) + " dB" : juce::String()) +
           (clippedSamples > 0 ? ", " + juce::String (clippedSamples) + " samples clipped" : juce::String()) + "\n";
}

juce::String RenderReport::Preview::warning() const
{
    // Clipping takes precedence, so a preview that clipped and also exceeds 0 dBTP yields one
    // warning, with the peak in brackets if it was measured.
    if (clippedSamples > 0)
        return juce::String (clippedSamples) + " samples of the headphone preview clipped" +
               (truePeakDbtp ? " (true peak " + juce::String (*truePeakDbtp, 1) + " dBTP)" : juce::String()) +
               "; its gain was left as it is, and --bits 32f keeps them";
    // A peak of exactly 0 dBTP is still accepted without a warning.
    if (!truePeakDbtp || *truePeakDbtp <= 0.0)
        return {};
    return "the headphone preview's true peak is " + juce::String (*truePeakDbtp, 1) +
           " dBTP, above 0 dBTP; its gain was left as it is";
}

bool RenderReport::presetLayoutDiffers() const
{
    // The names are compared as plain text, so presetLayout must be spelled just as layout.name()
    // gives it.
    return details.presetLayout.isNotEmpty() && details.presetLayout != layout.name();
}

std::optional<double> RenderReport::truePeakAboveMax() const
{
    if (!details.measured)
        return std::nullopt;
    const auto peak = signal.outputLoudness().truePeakDbtp;
    // Returns the peak itself, not the excess, and the comparison is strict: with a maximum of
    // -1.0, a peak of -1.0 gives nothing and one of -0.9 gives -0.9.
    return peak && *peak > details.truePeakMaxDbtp ? peak : std::nullopt;
}

// Assumes that a dB less out_gain lowers the true peak by a dB. With out_gain at 0, a ceiling of
// -1 and a peak of 1.25 dBTP the exact answer is -2.25, which becomes -2.3 dB.
double RenderReport::outGainForCeiling (double truePeakDbtp) const
{
    // Rounded down, so the suggestion never lands a hair above the ceiling.
    return std::floor ((details.outGainDb + details.truePeakMaxDbtp - truePeakDbtp) * 10.0) / 10.0;
}
} // namespace orvane::cli
