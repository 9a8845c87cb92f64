// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvane
{
/** The font of every text in the editor: Mulish at `height`, plain (0) or bold (1).

    Uses the embedded typeface when the build has one, otherwise asks the system
    for "Mulish" by name and lets the framework substitute where it is missing. */
juce::Font mulish (float height, int style);
} // namespace orvane
