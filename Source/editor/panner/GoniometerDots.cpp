// SPDX-License-Identifier: GPL-3.0-or-later
#include "GoniometerDots.h"

#include "FieldArcs.h"

#include <PannerComponent.h>

namespace orvane
{
void GoniometerDots::forget() noexcept
{
    for (auto& outline : outlines)
        outline.drawn = false;
}

void GoniometerDots::draw (juce::Image& picture, const juce::Image& still, const juce::Image& field,
                           const FieldArcs& arcs, const PannerComponent& panner, const juce::AffineTransform& toPicture)
{
    jassert (picture.getFormat() == juce::Image::RGB && still.getFormat() == juce::Image::RGB);
    jassert (picture.getBounds() == still.getBounds() && picture.getBounds() == field.getBounds());

    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    {
        const juce::Image::BitmapData stillPixels (still, juce::Image::BitmapData::readOnly);
        for (auto& outline : outlines)
            if (outline.drawn)
            {
                outline.spans.copy (pixels, stillPixels);
                outline.drawn = false;
            }
    }

    const auto count = std::min (panner.goniometerPoints.size(), panner.goniometerBrightness.size());
    if (outlines.size() != count || toPicture != tracedFor)
    {
        outlines.assign (count, {});
        tracedFor = toPicture;
    }

    const int columns = (picture.getWidth() + kCellSize - 1) / kCellSize;
    const auto cells = (size_t) (columns * ((picture.getHeight() + kCellSize - 1) / kCellSize));
    if (underArcCells.size() != cells)
        underArcCells.assign (cells, 0);
    for (const auto& area : underArcs)
        underArcCells[(size_t) (area.getY() / kCellSize * columns + area.getX() / kCellSize)] = 0;
    underArcs.clear();

    for (size_t k = 0; k < count; ++k)
    {
        const auto dot = PannerPainter::goniometerDot (panner, k);
        if (!dot)
            continue;

        auto& outline = outlines[k];
        if (!outline.traced || outline.centre != dot->centre)
        {
            juce::Path path;
            path.addEllipse (dot->area());
            outline.spans.trace (path, toPicture);
            outline.centre = dot->centre;
            outline.traced = true;
        }

        outline.drawn = true;
        if (arcs.mayTouch (*dot))
        {
            const auto area = outline.spans.getBounds().getIntersection (picture.getBounds());
            for (int y = area.getY() / kCellSize; y <= (area.getBottom() - 1) / kCellSize; ++y)
                for (int x = area.getX() / kCellSize; x <= (area.getRight() - 1) / kCellSize; ++x)
                    if (auto& cell = underArcCells[(size_t) (y * columns + x)]; cell == 0)
                    {
                        cell = 1;
                        underArcs.push_back (juce::Rectangle<int> (x * kCellSize, y * kCellSize, kCellSize, kCellSize)
                                                 .getIntersection (picture.getBounds()));
                    }
        }
    }

    // Where an arc goes over a dot, the dots go onto the field without the arcs, and the arcs after them.
    if (!underArcs.empty())
    {
        const juce::Image::BitmapData fieldPixels (field, juce::Image::BitmapData::readOnly);
        for (const auto& area : underArcs)
            copyPixels (pixels, fieldPixels, area);
    }

    for (size_t k = 0; k < count; ++k)
        if (outlines[k].drawn)
            outlines[k].spans.blend (pixels,
                                     PannerPainter::goniometerColour (panner.goniometerBrightness[k]).getPixelARGB(),
                                     picture.getBounds());

    for (const auto& area : underArcs)
        arcs.blend (pixels, area);
}
} // namespace orvane
