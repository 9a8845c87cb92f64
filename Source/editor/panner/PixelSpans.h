// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace orvane
{
/** The runs of pixels a path fill covers, each with the operation the framework's
    solid-colour filler blends it with. Traced once, a fill can then be repeated on an
    RGB picture, in whole or in part, with the renderer's own rounding and without it.
    The pictures must be software images: a platform's native image may keep another
    pixel format (ARGB on macOS), which these writers refuse. */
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

    /** Blends `colour` into the pixels of `picture` the runs cover inside `area`. Only an
        RGB picture is written: the runs blend 3-byte pixels. */
    void blend (juce::Image::BitmapData& picture, juce::PixelARGB colour, juce::Rectangle<int> area) const;

    /** Copies from `from` into `picture`, in every row the runs touch, the pixels from the
        first run's start to the last run's end: what the runs cover for a convex shape such
        as a dot, and the gaps between the runs too for any other. Both pictures are RGB and
        of one size; anything else is left as it is. */
    void copyRows (juce::Image::BitmapData& picture, const juce::Image::BitmapData& from) const;

    /** The pixels the runs may cover. */
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }

private:
    juce::Rectangle<int> bounds;
    std::vector<Span> spans; // kept, so that tracing again reuses the storage
};

/** Copies the pixels of `area` from one RGB picture to another of the same size; anything else is left as it is. */
void copyPixels (juce::Image::BitmapData& to, const juce::Image::BitmapData& from, juce::Rectangle<int> area);
} // namespace orvane
