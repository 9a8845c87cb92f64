// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace orvane
{
/** The runs of pixels a path fill covers, each with the operation the framework's
    solid-colour filler blends it with. Traced once, a fill can then be repeated on an
    RGB picture, in whole or in part, with the renderer's own rounding and without it. */
class PixelSpans
{
public:
    /** A run of pixels, with the operation the renderer blends them with. */
    struct Span
    {
        enum class Kind : std::uint8_t
        {
            partial, // one pixel at `level`
            full, // one pixel, wholly covered
            line // `width` pixels at `level`
        };

        std::int16_t x, y, width;
        std::uint8_t level;
        Kind kind;
    };

    /** Takes down the runs a fill of `path` under `transform` would cover. */
    void trace (const juce::Path& path, const juce::AffineTransform& transform);

    /** Blends `colour` into the pixels of `picture` (RGB) the runs cover inside `area`. */
    void blend (juce::Image::BitmapData& picture, juce::PixelARGB colour, juce::Rectangle<int> area) const;

    /** Copies the pixels the runs cover from `from` into `picture`, both RGB and of one size. */
    void copy (juce::Image::BitmapData& picture, const juce::Image::BitmapData& from) const;

    /** The pixels the runs may cover. */
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }

private:
    juce::Rectangle<int> bounds;
    std::vector<Span> spans; // kept, so that tracing again reuses the storage
};

/** Copies the pixels of `area` from one picture to another of the same size and format. */
void copyPixels (juce::Image::BitmapData& to, const juce::Image::BitmapData& from, juce::Rectangle<int> area);
} // namespace orvane
