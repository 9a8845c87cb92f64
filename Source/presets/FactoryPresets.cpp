// SPDX-License-Identifier: GPL-3.0-or-later
#include "FactoryPresets.h"

#include "PluginProcessor.h"
#include "processor/ParameterAccess.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
// Writes a built-in preset's values to the parameters in table order, and finds the preset that
// the parameters currently match by comparing them with the same table.
void applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessor& processor)
{
    for (const auto& value : preset.values)
        ParameterAccess::set (processor, value.id, value.value);
}

const FactoryPreset* findMatchingFactoryPreset (const SimpleGainAudioProcessor& processor)
{
    // An absolute tolerance in each parameter's own units: an lfe_freq of 80.0005 still matches
    // 80, while 80.01 does not.
    constexpr float kMatchTolerance = 0.001f;

    for (const auto& preset : kFactoryPresets)
        if (std::all_of (std::begin (preset.values), std::end (preset.values),
                         [&processor] (const PresetValue& v)
                         { return std::abs (processor.getJuceParam (v.id) - v.value) <= kMatchTolerance; }))
            return &preset;

    return nullptr;
}
} // namespace orvane
