// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Listings.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetLibrary.h"
#include "processor/ParameterTable.h"

namespace orvane::cli
{
namespace
{
/** The unit, or for a choice what each value stands for: "0 Matrix, 1 Spectral". */
juce::String unitOf (const orvane::ParameterInfo& info)
{
    // A plain parameter without a label shows "-", so its Unit cell is not left blank.
    if (info.choices == nullptr)
        return info.label[0] != 0 ? info.label : "-";

    juce::StringArray named;
    const auto choices = orvane::choiceNames (info);
    // The printed number is the choice's index in the table, counted from 0.
    for (int i = 0; i < choices.size(); ++i)
        named.add (juce::String (i) + " " + choices[i]);
    return named.joinIntoString (", ");
}
} // namespace

juce::String Listings::parameters()
{
    juce::String text;
    const auto row = [&text] (const juce::String& id, const juce::String& name, const juce::String& range,
                              const juce::String& defaultValue, const juce::String& unit)
    {
        // Padding widens short texts but does not cut long ones, so a name of 25 characters pushes
        // the rest of its row to the right. The unit comes last and unpadded because a list of
        // choices can be long.
        text << id.paddedRight (' ', 15) << name.paddedRight (' ', 21) << range.paddedRight (' ', 18)
             << defaultValue.paddedRight (' ', 11) << unit << "\n";
    };

    row ("ID", "Name", "Range", "Default", "Unit");
    for (const auto& info : orvane::kParameters)
    {
        auto range = juce::String (info.minimum) + " .. " + juce::String (info.maximum);
        // An interval of 0 adds no step, and the range then shows just its two ends.
        if (info.interval > 0.0f)
            range << " step " << juce::String (info.interval);
        row (info.id, info.name, range, juce::String (info.defaultValue), unitOf (info));
    }

    return text;
}

juce::String Listings::presets()
{
    // The kind first, so that names with spaces stay whole after the tab.
    juce::String text;
    for (const auto& preset : orvane::kFactoryPresets)
        text << "factory\t" << preset.name << "\n";
    // User presets follow the factory ones, named by their files without the extension.
    for (const auto& file : PresetLibrary (PresetLibrary::defaultFolder()).list())
        text << "user\t" << file.getFileNameWithoutExtension() << "\n";
    return text;
}
} // namespace orvane::cli
