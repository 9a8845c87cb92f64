// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvane
{
/** The hairline rim of the editor's glass cards: white that fades over the top
    40 units, drawn a quarter unit inside the card's rounded rectangle. */
void drawCardRim (juce::Graphics&, juce::Rectangle<float> card, float cornerRadius);
} // namespace orvane
