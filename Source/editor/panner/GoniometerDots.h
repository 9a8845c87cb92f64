// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Goniometer.h"
#include "PixelSpans.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace orvane
{
class FieldArcs;

/** The goniometer's dots blended straight into an RGB picture, pixel for pixel as the
    framework's renderer fills them. A dot's outline is traced once, when its point
    arrives; a tick then costs a few pixel blends per dot instead of a path fill, and
    puts back only the pixels the dots covered before. */
class GoniometerDots
{
public:
    /** Brings `picture` up to date: what the dots drew into it last time is copied back
        from `still`, the picture without dots, and every dot shown now is blended in.
        `still` holds `arcs` over `field`; where a dot comes near an arc, the arcs are
        blended again over the dot, as a paint that draws them after the goniometer would.
        `centre` is the field's centre in the panner, and `toPicture` maps the panner's
        coordinates to the pictures' pixels; it must stay the same until the next reset. */
    void draw (juce::Image& picture, const juce::Image& still, const juce::Image& field, const FieldArcs& arcs,
               const Goniometer&, juce::Point<float> centre, const juce::AffineTransform& toPicture);

    /** For a picture copied afresh from its still picture: no dot is in it. */
    void forget() noexcept;

    /** For pictures of another size or another mapping: nothing traced, nothing drawn. */
    void reset() noexcept;

private:
    struct Outline
    {
        juce::Point<float> centre;
        PixelSpans spans;
        bool traced = false, drawn = false;
    };

    std::vector<Outline> outlines = std::vector<Outline> (Goniometer::kSize);

    // Cells of the picture holding a dot that an arc goes over: a flag per cell over the picture
    // the flags were laid out for, and this paint's cells.
    static constexpr int kCellPixels = 16;
    juce::Rectangle<int> cellsFor;
    std::vector<std::uint8_t> underArcCells;
    std::vector<juce::Rectangle<int>> underArcs;
};
} // namespace orvane
