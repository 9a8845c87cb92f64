// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvane
{
/** The editor's 740 by 600 background: a dark vertical gradient with a faint
    grain. The grain comes from a fixed seed, so every window looks the same. */
juce::Image makeBackgroundTexture();
} // namespace orvane
