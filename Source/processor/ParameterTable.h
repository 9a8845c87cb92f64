// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/** The twenty automatable parameters: IDs, names, groups, ranges and defaults,
    in the order the host enumerates them. Everything that lists, builds or
    validates parameters reads this one table. */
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
};

constexpr int kNumParameterGroups = 6;
constexpr int kNumParameters = 20;

constexpr ParameterGroupInfo kParameterGroups[kNumParameterGroups] = {
    { "grp_global", "Global" }, { "grp_front", "Front" }, { "grp_surround", "Surround" },
    { "grp_height", "Height" }, { "grp_lfe", "LFE" },     { "grp_output", "Output" },
};

// One parameter a row, its columns aligned.
// clang-format off
constexpr ParameterInfo kParameters[kNumParameters] = {
    { "ui_spread",     "Divergence",          0, -90.0f, 90.0f,  0.0f, 0.0f,       "" },
    { "ui_tilt",       "Tilt",                0, -1.0f,  1.0f,   0.0f, 0.0f,       "" },
    { "keep_LR",       "Keep L/R",            0, 0.0f,   1.0f,   1.0f, 1.0f,       "" },
    { "Correl-LR",     "L/R Correlation",     1, 0.0f,   1.0f,   0.0f, 0.5f,       "" },
    { "weight-LR",     "L/R Weight",          1, -70.0f, 0.0f,   0.0f, 0.0f,       "dB" },
    { "weight-C",      "Center Weight",       1, -70.0f, 0.0f,   0.0f, -8.0f,      "dB" },
    { "Correl-LsRs",   "Ls/Rs Correlation",   2, 0.0f,   1.0f,   0.0f, 0.75f,      "" },
    { "weight-LsRs",   "Ls/Rs Weight",        2, -70.0f, 0.0f,   0.0f, -3.0f,      "dB" },
    { "Correl-LrsRrs", "Lrs/Rrs Correlation", 2, 0.0f,   1.0f,   0.0f, 0.9111111f, "" },
    { "weight-LrsRrs", "Lrs/Rrs Weight",      2, -70.0f, 0.0f,   0.0f, -70.0f,     "dB" },
    { "height_level",  "Height Level",        3, -70.0f, 0.0f,   0.0f, -25.0f,     "dB" },
    { "ambiance",      "Ambiance",            3, 0.0f,   1.0f,   0.0f, 0.5f,       "" },
    { "Correl-LtfRtf", "Ltf/Rtf Correlation", 3, 0.0f,   1.0f,   0.0f, 0.25f,      "" },
    { "weight-LtfRtf", "Ltf/Rtf Weight",      3, -70.0f, 0.0f,   0.0f, -70.0f,     "dB" },
    { "Correl-LtbRtb", "Ltb/Rtb Correlation", 3, 0.0f,   1.0f,   0.0f, 0.75f,      "" },
    { "weight-LtbRtb", "Ltb/Rtb Weight",      3, -70.0f, 0.0f,   0.0f, -70.0f,     "dB" },
    { "lfe_freq",      "Cutoff",              4, 40.0f,  140.0f, 0.0f, 80.0f,      "Hz" },
    { "lfe_gain",      "Gain",                4, -70.0f, 10.0f,  0.0f, -10.0f,     "dB" },
    { "lfe_mode",      "Mode",                4, 0.0f,   2.0f,   1.0f, 0.0f,       "" },
    { "out_gain",      "Output",              5, -24.0f, 6.0f,   0.0f, 0.0f,       "dB" },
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
} // namespace orvane
