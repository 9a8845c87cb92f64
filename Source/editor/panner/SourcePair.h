// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{

/** Two sources that always sit mirror-symmetrically about the front-rear axis
    and share one level; the pair's correlation is the angle between them. */
struct SourcePair
{
    juce::String name;
    int left = -1; // index of the member with positive azimuth
    int right = -1; // index of the member with negative azimuth
    double minAngle = 0.0; // left member's azimuth at correlation 1
    double maxAngle = 180.0; // left member's azimuth at correlation 0
};
} // namespace orvane
