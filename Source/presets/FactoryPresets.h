// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstring>

namespace juce
{
class AudioProcessor;
} // namespace juce

namespace orvane
{
class SimpleGainAudioProcessor;
} // namespace orvane

/** The built-in presets: parameter values in their own units, applied in this
    order. The output gain is in none of them, so a preset keeps it. The first
    four are the matrix's; the spectral ones after them are tuned for their layout. */
namespace orvane
{
struct PresetValue
{
    const char* id;
    float value;
};

constexpr int kFactoryPresetSize = 20;
constexpr int kNumFactoryPresets = 7;

struct FactoryPreset
{
    const char* name;
    PresetValue values[kFactoryPresetSize];
};

namespace detail
{
constexpr FactoryPreset makeFactoryPreset (const char* name, float keepLR, float rearDb, float heightPairDb)
{
    return { name,
             { { "ui_spread", 0.0f },
               { "ui_tilt", 0.0f },
               { "keep_LR", keepLR },
               { "Correl-LR", 0.5f },
               { "weight-LR", 0.0f },
               { "weight-C", -8.0f },
               { "Correl-LsRs", 0.75f },
               { "weight-LsRs", -3.0f },
               { "Correl-LrsRrs", 0.9111111f },
               { "weight-LrsRrs", rearDb },
               { "Correl-LtfRtf", 0.25f },
               { "weight-LtfRtf", heightPairDb },
               { "Correl-LtbRtb", 0.75f },
               { "weight-LtbRtb", heightPairDb },
               { "ambiance", 0.5f },
               { "height_level", -25.0f },
               { "lfe_mode", 0.0f },
               { "lfe_freq", 80.0f },
               { "lfe_gain", -10.0f },
               { "upmix_mode", 0.0f } } };
}

/** The spectral mode with the centre taking the whole common part of L and R, and the
    ambience spread over the surround pairs the layout has by these weights. The mains stay full
    range and the LFE carries the low-passed mid ("Full + Sub"), so the fold-down keeps the bass. */
constexpr FactoryPreset makeSpectralPreset (const char* name, float rearDb, float heightPairDb)
{
    return { name, { { "ui_spread", 0.0f },     { "ui_tilt", 0.0f },
                     { "keep_LR", 0.0f },       { "Correl-LR", 0.5f },
                     { "weight-LR", 0.0f },     { "weight-C", 0.0f },
                     { "Correl-LsRs", 0.5f },   { "weight-LsRs", 0.0f },
                     { "Correl-LrsRrs", 0.5f }, { "weight-LrsRrs", rearDb },
                     { "Correl-LtfRtf", 0.5f }, { "weight-LtfRtf", heightPairDb },
                     { "Correl-LtbRtb", 0.5f }, { "weight-LtbRtb", heightPairDb },
                     { "ambiance", 0.5f },      { "height_level", 0.0f },
                     { "lfe_mode", 2.0f },      { "lfe_freq", 80.0f },
                     { "lfe_gain", -10.0f },    { "upmix_mode", 1.0f } } };
}
} // namespace detail

inline constexpr FactoryPreset kFactoryPresets[kNumFactoryPresets] = {
    detail::makeFactoryPreset ("5.1 Speakers", 0.0f, -70.0f, -70.0f),
    detail::makeFactoryPreset ("5.1 Speakers + Keep L/R", 1.0f, -70.0f, -70.0f),
    detail::makeFactoryPreset ("7.1.4 Speakers", 0.0f, -12.0f, 0.0f),
    detail::makeFactoryPreset ("7.1.4 Speakers + Keep L/R", 1.0f, -12.0f, 0.0f),
    detail::makeSpectralPreset ("Spectral 5.1", -70.0f, -70.0f),
    detail::makeSpectralPreset ("Spectral 7.1", 0.0f, -70.0f),
    detail::makeSpectralPreset ("Spectral 7.1.4", 0.0f, -6.0f),
};

/** The factory preset called `name`, or nullptr. */
inline const FactoryPreset* findFactoryPreset (const char* name) noexcept
{
    for (const auto& preset : kFactoryPresets)
        if (std::strcmp (preset.name, name) == 0)
            return &preset;

    return nullptr;
}

/** Writes every value of `preset` through the parameter tree, as a user's edits would arrive. */
void applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessor& processor);

/** The preset of `preset`'s kind made for `layoutKind`: "Spectral 5.1" for 5.1 where `preset` is
    "Spectral 7.1.4", say. `preset` itself where it is made for that layout or names none. */
const FactoryPreset& presetFittingLayout (const FactoryPreset& preset, int layoutKind);

/** The first factory preset whose values the parameters hold, or nullptr. */
const FactoryPreset* findMatchingFactoryPreset (const SimpleGainAudioProcessor& processor);
} // namespace orvane
