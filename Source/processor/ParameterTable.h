// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/** The parameters: IDs, names, groups, ranges and defaults, in the order the host
    enumerates them. Everything that lists, builds or validates parameters reads
    this one table. The twenty automatable ones come first, in the order hosts
    know them; later ones are added after them. */
namespace orvane
{
struct ParameterGroupInfo
{
    const char* id;
    const char* name;
};

struct ParameterInfo
{
    const char* id;
    const char* name;
    int group; // index into kParameterGroups
    float minimum, maximum, interval, defaultValue;
    const char* label; // empty: default attributes
    const char* choices; // "A|B": a choice whose value is its index; nullptr: a number
    bool automatable;
};

constexpr int kNumParameterGroups = 7;
constexpr int kNumParameters = 21;

constexpr ParameterGroupInfo kParameterGroups[kNumParameterGroups] = {
    { "grp_global", "Global" }, { "grp_front", "Front" }, { "grp_surround", "Surround" },
    { "grp_height", "Height" }, { "grp_lfe", "LFE" },     { "grp_output", "Output" },
    { "grp_upmix", "Upmix" },
};

// One parameter a row, its columns aligned.
// clang-format off
constexpr ParameterInfo kParameters[kNumParameters] = {
    { "ui_spread",     "Divergence",          0, -90.0f, 90.0f,  0.0f, 0.0f,       "",   nullptr, true },
    { "ui_tilt",       "Tilt",                0, -1.0f,  1.0f,   0.0f, 0.0f,       "",   nullptr, true },
    { "keep_LR",       "Keep L/R",            0, 0.0f,   1.0f,   1.0f, 1.0f,       "",   nullptr, true },
    { "Correl-LR",     "L/R Correlation",     1, 0.0f,   1.0f,   0.0f, 0.5f,       "",   nullptr, true },
    { "weight-LR",     "L/R Weight",          1, -70.0f, 0.0f,   0.0f, 0.0f,       "dB", nullptr, true },
    { "weight-C",      "Center Weight",       1, -70.0f, 0.0f,   0.0f, -8.0f,      "dB", nullptr, true },
    { "Correl-LsRs",   "Ls/Rs Correlation",   2, 0.0f,   1.0f,   0.0f, 0.75f,      "",   nullptr, true },
    { "weight-LsRs",   "Ls/Rs Weight",        2, -70.0f, 0.0f,   0.0f, -3.0f,      "dB", nullptr, true },
    { "Correl-LrsRrs", "Lrs/Rrs Correlation", 2, 0.0f,   1.0f,   0.0f, 0.9111111f, "",   nullptr, true },
    { "weight-LrsRrs", "Lrs/Rrs Weight",      2, -70.0f, 0.0f,   0.0f, -70.0f,     "dB", nullptr, true },
    { "height_level",  "Height Level",        3, -70.0f, 0.0f,   0.0f, -25.0f,     "dB", nullptr, true },
    { "ambiance",      "Ambiance",            3, 0.0f,   1.0f,   0.0f, 0.5f,       "",   nullptr, true },
    { "Correl-LtfRtf", "Ltf/Rtf Correlation", 3, 0.0f,   1.0f,   0.0f, 0.25f,      "",   nullptr, true },
    { "weight-LtfRtf", "Ltf/Rtf Weight",      3, -70.0f, 0.0f,   0.0f, -70.0f,     "dB", nullptr, true },
    { "Correl-LtbRtb", "Ltb/Rtb Correlation", 3, 0.0f,   1.0f,   0.0f, 0.75f,      "",   nullptr, true },
    { "weight-LtbRtb", "Ltb/Rtb Weight",      3, -70.0f, 0.0f,   0.0f, -70.0f,     "dB", nullptr, true },
    { "lfe_freq",      "Cutoff",              4, 40.0f,  140.0f, 0.0f, 80.0f,      "Hz", nullptr, true },
    { "lfe_gain",      "Gain",                4, -70.0f, 10.0f,  0.0f, -10.0f,     "dB", nullptr, true },
    { "lfe_mode",      "Mode",                4, 0.0f,   2.0f,   1.0f, 0.0f,       "",   "Reduced + Sub|Full No Sub|Full + Sub", true },
    { "out_gain",      "Output",              5, -24.0f, 6.0f,   0.0f, 0.0f,       "dB", nullptr, true },
    // Switching changes the latency, which hosts do not expect from automation.
    { "upmix_mode",    "Upmix Mode",          6, 0.0f,   1.0f,   1.0f, 0.0f,       "",   "Matrix|Spectral", false },
};
// clang-format on

/** The position of `id` in kParameters, or -1; usable in constant expressions. */
constexpr int parameterIndex (std::string_view id) noexcept
{
    for (int i = 0; i < kNumParameters; ++i)
        if (id == kParameters[i].id)
            return i;

    return -1;
}

/** The entry for `id`, or nullptr. */
const ParameterInfo* findParameterInfo (const juce::String& id) noexcept;

/** A choice's names, its values in order; empty for a number. */
juce::StringArray choiceNames (const ParameterInfo& info);
} // namespace orvane
