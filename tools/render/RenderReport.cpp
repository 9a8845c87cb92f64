// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderReport.h"

#include "processor/ParameterAccess.h"
#include "processor/ParameterTable.h"

namespace orvane::cli
{
namespace
{
const char* formatName (SampleFormat format)
{
    return format == SampleFormat::int16 ? "16-bit" : format == SampleFormat::int24 ? "24-bit" : "32-bit float";
}
} // namespace

RenderReport::RenderReport (Details d, const OutputLayout& l, const SignalReport& s)
    : details (std::move (d)), layout (l), signal (s)
{
}

juce::String RenderReport::json (juce::AudioProcessor& processor) const
{
    auto* json = new juce::DynamicObject();
    const juce::var jsonHolder (json);
    const double seconds = (double) details.frames / details.sampleRate;

    auto* source = new juce::DynamicObject();
    source->setProperty ("file", details.inputName);
    source->setProperty ("channels", details.inputChannels);
    source->setProperty ("sampleRate", details.sampleRate);
    source->setProperty ("frames", details.frames);
    source->setProperty ("seconds", seconds);
    source->setProperty ("nonFiniteInputSamples", details.nonFiniteInputSamples);
    json->setProperty ("input", source);

    auto* target = new juce::DynamicObject();
    target->setProperty ("file", details.outputName);
    target->setProperty ("layout", layout.name());
    target->setProperty ("channelMask", "0x" + juce::String::toHexString ((juce::int64) layout.channelMask()));
    target->setProperty ("sampleFormat", formatName (details.format));
    target->setProperty ("blockSize", details.blockSize);
    target->setProperty ("clippedSamples", details.clippedSamples);
    json->setProperty ("output", target);

    auto* settings = new juce::DynamicObject();
    settings->setProperty ("preset", details.preset.isNotEmpty() ? juce::var (details.preset) : juce::var());
    auto* values = new juce::DynamicObject();
    for (const auto& info : orvane::kParameters)
        values->setProperty (info.id, orvane::ParameterAccess::get (processor, info.id));
    settings->setProperty ("parameters", values);
    json->setProperty ("settings", settings);

    signal.addToJson (*json);
    return juce::JSON::toString (jsonHolder) + "\n";
}

juce::String RenderReport::summary() const
{
    juce::String text;
    text << "Rendered " << juce::File (details.inputName).getFileName() << " -> "
         << juce::File (details.outputName).getFileName() << ": " << layout.name() << ", "
         << juce::String (details.sampleRate, 0) << " Hz, " << formatName (details.format) << ", "
         << juce::String ((double) details.frames / details.sampleRate, 1) << " s\n"
         << signal.summaryText();
    if (details.clippedSamples > 0)
        text << "Warning: " << juce::String (details.clippedSamples)
             << " samples clipped; lower out_gain or use --bits 32f\n";
    return text;
}

juce::String RenderReport::inputWarning() const
{
    if (details.nonFiniteInputSamples == 0)
        return {};
    return juce::String (details.nonFiniteInputSamples) +
           " input samples were not finite numbers (NaN or infinity); they were replaced with 0";
}
} // namespace orvane::cli
