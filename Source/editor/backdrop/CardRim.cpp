// SPDX-License-Identifier: GPL-3.0-or-later
#include "CardRim.h"

namespace orvane
{
// Strokes a card's outline with a vertical gradient that stays at its fainter white below the
// fade.
void drawCardRim (juce::Graphics& g, juce::Rectangle<float> card, float cornerRadius)
{
    constexpr float kFadeDepth = 40.0f;
    constexpr float kInset = 0.25f;
    constexpr float kThickness = 0.5f;

    const auto x = card.getX(), top = card.getY(), height = card.getHeight();
    // A card 20 units high fades over 20, not 40.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x24ffffff), x, top, juce::Colour (0x12ffffff), x,
                                             top + juce::jmin (kFadeDepth, height), false));
    // The inset is half the stroke, so its outer edge meets the card's; jmax keeps a very flat
    // card's height from going negative.
    g.drawRoundedRectangle (x + kInset, top + kInset, card.getWidth() - 2.0f * kInset,
                            juce::jmax (height - 2.0f * kInset, 0.0f), cornerRadius, kThickness);
}
} // namespace orvane
