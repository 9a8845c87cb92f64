/*
 * Builds the plain-text listings of parameters and factory presets directly from the processor's
 * own tables, so a new entry there appears without changes here.
 */
#include "Listings.h"

#include "processor/FactoryPresets.h"
#include "processor/ParameterTable.h"

namespace orvane::cli
{
juce::String Listings::parameters()
{
    juce::String text;
    const auto row = [&text] (const juce::String& id, const juce::String& name, const juce::String& range,
                              const juce::String& defaultValue, const juce::String& unit)
    {
        // Padding never cuts: an id over 15 characters pushes its row's later columns to the
        // right.
        text << id.paddedRight (' ', 15) << name.paddedRight (' ', 21) << range.paddedRight (' ', 18)
             << defaultValue.paddedRight (' ', 11) << unit << "\n";
    };

    row ("ID", "Name", "Range", "Default", "Unit");
    for (const auto& spec : orvane::kParameters)
    {
        auto range = juce::String (spec.minimum) + " .. " + juce::String (spec.maximum);
        // Without a positive interval, only the minimum and maximum are shown.
        if (spec.interval > 0.0f)
            range << " step " << juce::String (spec.interval);
        row (spec.id, spec.name, range, juce::String (spec.defaultValue), spec.label[0] != 0 ? spec.label : "-");
    }

    return text;
}

juce::String Listings::presets()
{
    juce::String text;
    for (const auto& preset : orvane::kFactoryPresets)
        text << preset.name << "\n";
    return text;
}
} // namespace orvane::cli
