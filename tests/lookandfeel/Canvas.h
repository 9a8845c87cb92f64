// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

/** Image helpers for the drawing tests: an opaque black canvas makes a white
    fill of alpha a show up as grey level a, which is easy to check. */
namespace canvas
{
inline juce::Image black (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), juce::Colours::black);
    return image;
}

inline juce::Image transparent (int width, int height)
{
    return { juce::Image::ARGB, width, height, true };
}

/** The colour a translucent `colour` leaves on opaque black. */
inline juce::Colour overBlack (juce::Colour colour)
{
    return juce::Colours::black.overlaidWith (colour);
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** The highest colour channel value inside `area`. */
inline int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            best = std::max ({ best, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue() });
        }

    return best;
}
} // namespace canvas
