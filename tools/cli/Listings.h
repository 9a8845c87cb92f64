// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane::cli
{
/** The texts of `params` and `presets`, built from the tables the plug-in uses. */
struct Listings
{
    static juce::String parameters();
    static juce::String presets();
};
} // namespace orvane::cli
