// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundTexture.h"

namespace orvane
{
// Builds the window's background image in two passes, a gradient and then a random change of
// brightness for each pixel.
juce::Image makeBackgroundTexture()
{
    constexpr int kWidth = 740;
    constexpr int kHeight = 600;
    constexpr int kGrainSeed = 7;
    constexpr float kGrainAmount = 0.022f;

    juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);

    {
        // The scope ends the drawing before the pixels are accessed directly.
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e1e21), 0.0f, 0.0f, juce::Colour (0xff141416), 0.0f,
                                                 (float) kHeight, false));
        g.fillAll();
    }

    juce::Random random (kGrainSeed);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    // One random number per pixel, row by row: another loop order would change the pattern.
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            // From -0.011 up to 0.011; the sign picks brighter() or darker(), which take amounts
            // of zero or more.
            const float n = (random.nextFloat() - 0.5f) * kGrainAmount;
            const auto colour = pixels.getPixelColour (x, y);
            pixels.setPixelColour (x, y, n > 0.0f ? colour.brighter (n) : colour.darker (-n));
        }
    }

    return image;
}
} // namespace orvane
