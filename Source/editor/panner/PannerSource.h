// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvane
{

/** One virtual source of the panner: a speaker seen from above, whose angle
    from the front is its azimuth and whose distance from the centre is its level. */
struct PannerSource
{
    juce::String name;
    double azimuth = 0.0; // degrees; positive to the listener's left, ±180 at the rear
    double gainDb = -6.0; // -69.5 and below is off
    juce::Colour colour;
    float meter = 0.0f; // smoothed output level for the halo, 0 to 1
    int pairIndex = -1; // -1 for a source without a pair
};
} // namespace orvane
