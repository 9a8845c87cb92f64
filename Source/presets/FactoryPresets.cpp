// SPDX-License-Identifier: GPL-3.0-or-later
#include "FactoryPresets.h"

#include "PluginProcessor.h"
#include "processor/ParameterAccess.h"
#include "processor/SpeakerLayout.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
// Applies a built-in preset, swaps it for its sibling made for another speaker layout, and
// recognises which preset the current parameters match. All three work on the table
// `kFactoryPresets`: siblings are looked up by name, matches by value, so nothing here remembers
// which preset was applied last.
void applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessor& processor)
{
    for (const auto& value : preset.values)
        ParameterAccess::set (processor, value.id, value.value);
}

const FactoryPreset& presetFittingLayout (const FactoryPreset& preset, int layoutKind)
{
    // By layout kind (7.1.4, 7.1.2, 7.1, 5.1): the presets of one kind, each made for the layouts it
    // stands under. The matrix's 7.1.4 presets set the rears and heights a 7.1 or 7.1.2 has as well.
    constexpr const char* kKinds[][kNumLayoutKinds] = {
        { "7.1.4 Speakers", "7.1.4 Speakers", "7.1.4 Speakers", "5.1 Speakers" },
        { "7.1.4 Speakers + Keep L/R", "7.1.4 Speakers + Keep L/R", "7.1.4 Speakers + Keep L/R",
          "5.1 Speakers + Keep L/R" },
        { "Spectral 7.1.4", "Spectral 7.1.4", "Spectral 7.1", "Spectral 5.1" },
    };
    if (!juce::isPositiveAndBelow (layoutKind, kNumLayoutKinds))
        return preset;

    // The row that holds the preset's name gives the kind, and `layoutKind` the column: "Spectral
    // 7.1.4" with 3 gives "Spectral 5.1". A name in no row falls through to the preset itself.
    for (const auto& kind : kKinds)
        if (std::any_of (std::begin (kind), std::end (kind),
                         [&preset] (const char* name) { return std::strcmp (name, preset.name) == 0; }))
            if (const auto* fitting = findFactoryPreset (kind[layoutKind]))
                return *fitting;
    return preset;
}

const FactoryPreset* findMatchingFactoryPreset (const SimpleGainAudioProcessor& processor)
{
    // For 0.9111111, a parameter at 0.911 matches and one at 0.91 does not.
    constexpr float kMatchTolerance = 0.001f;

    for (const auto& preset : kFactoryPresets)
        if (std::all_of (std::begin (preset.values), std::end (preset.values),
                         [&processor] (const PresetValue& v)
                         { return std::abs (processor.getJuceParam (v.id) - v.value) <= kMatchTolerance; }))
            return &preset;

    return nullptr;
}
} // namespace orvane
