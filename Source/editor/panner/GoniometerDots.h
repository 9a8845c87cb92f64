// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PannerPainter.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace orvane
{
class PannerComponent;

/** The goniometer's dots blended straight into an RGB picture, pixel for pixel as the
    framework's renderer fills them. A dot's outline is traced once, when its point
    arrives; a tick then costs a few pixel blends per dot instead of a path fill, and
    puts back only the pixels the dots covered before. */
class GoniometerDots
{
public:
    /** Brings `picture` up to date: what the dots drew into it last time is copied back
        from `still`, the picture without dots, and every dot shown now is blended in.
        `toPicture` maps the panner's coordinates to the pictures' pixels. */
    void draw (juce::Image& picture, const juce::Image& still, const PannerComponent&,
               const juce::AffineTransform& toPicture);

    /** For a picture copied afresh from its still picture: no dot is in it. */
    void forget() noexcept;

    /** A run of pixels of one dot, with the operation the renderer blends them with. */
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

private:
    struct Outline
    {
        juce::Point<float> centre;
        juce::Rectangle<int> bounds;
        bool traced = false, drawn = false;
        std::vector<Span> spans; // a dozen or so; kept, so a slot's next point reuses the storage
    };

    void trace (Outline&, const PannerPainter::Disc&) const;
    static void blend (juce::Image::BitmapData&, const Outline&, juce::PixelARGB colour);

    std::vector<Outline> outlines;
    juce::AffineTransform tracedFor;
};
} // namespace orvane
