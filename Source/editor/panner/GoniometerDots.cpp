// SPDX-License-Identifier: GPL-3.0-or-later
#include "GoniometerDots.h"

#include "FieldArcs.h"

namespace orvane
{
// Redraws the goniometer's dots in a picture that is kept from one draw to the next, touching only
// the parts that change. Each draw restores what the last dots covered, retraces the dots that
// moved, rebuilds the grid cells where dots and arcs may meet, then blends the dots and, in those
// cells, the arcs. The drawn flags describe the picture's present content, so they must be cleared
// when that content is replaced.
void GoniometerDots::forget() noexcept
{
    for (auto& outline : outlines)
        outline.drawn = false;
}

void GoniometerDots::reset() noexcept
{
    // Traces go too: draw compares only a dot's centre, so it would reuse an outline made for
    // another transform.
    for (auto& outline : outlines)
        outline.traced = outline.drawn = false;
    cellsFor = {};
    underArcCells.clear();
    underArcs.clear();
}

void GoniometerDots::draw (juce::Image& picture, const juce::Image& still, const juce::Image& field,
                           const FieldArcs& arcs, const Goniometer& goniometer, juce::Point<float> centre,
                           const juce::AffineTransform& toPicture)
{
    jassert (picture.getBounds() == still.getBounds() && picture.getBounds() == field.getBounds());

    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    {
        const juce::Image::BitmapData stillPixels (still, juce::Image::BitmapData::readOnly);
        // All old dots are removed before a new one is traced or blended: the spans still hold the
        // old positions, and dots may overlap, so a later restore would erase a fresh neighbour.
        for (auto& outline : outlines)
            if (outline.drawn)
            {
                outline.spans.copyRows (pixels, stillPixels);
                outline.drawn = false;
            }
    }

    // The cells listed last time index the grid they were laid out in; a new grid starts empty.
    const int columns = (picture.getWidth() + kCellPixels - 1) / kCellPixels;
    if (cellsFor != picture.getBounds())
    {
        cellsFor = picture.getBounds();
        underArcs.clear();
        underArcCells.assign ((size_t) (columns * ((picture.getHeight() + kCellPixels - 1) / kCellPixels)), 0);
    }
    // Clears just the cells listed last time instead of the whole grid. Each area starts on a
    // cell's corner, so dividing gives its index back.
    for (const auto& area : underArcs)
        underArcCells[(size_t) (area.getY() / kCellPixels * columns + area.getX() / kCellPixels)] = 0;
    underArcs.clear();

    for (size_t k = 0; k < Goniometer::kSize; ++k)
    {
        const auto dot = goniometer.dot (k, centre);
        if (!dot)
            continue;

        auto& outline = outlines[k];
        // A point keeps its place until its slot is overwritten, so usually only the colour
        // changes and the trace is reused.
        if (!outline.traced || outline.centre != dot->centre)
        {
            juce::Path path;
            path.addEllipse (dot->area());
            outline.spans.trace (path, toPicture);
            outline.centre = dot->centre;
            outline.traced = true;
        }

        outline.drawn = true;
        const auto area = outline.spans.getBounds().getIntersection (picture.getBounds());
        if (!area.isEmpty() && arcs.mayTouch (*dot))
        {
            // Right and bottom are exclusive, hence the - 1: an area ending exactly on a cell
            // border does not reach the next cell. The clipping to the picture keeps the index
            // within the grid.
            for (int y = area.getY() / kCellPixels; y <= (area.getBottom() - 1) / kCellPixels; ++y)
                for (int x = area.getX() / kCellPixels; x <= (area.getRight() - 1) / kCellPixels; ++x)
                    if (auto& cell = underArcCells[(size_t) (y * columns + x)]; cell == 0)
                    {
                        // Lists a cell once however many dots touch it; listed twice, it would get
                        // its arcs blended twice.
                        cell = 1;
                        underArcs.push_back (
                            juce::Rectangle<int> (x * kCellPixels, y * kCellPixels, kCellPixels, kCellPixels)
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

    // A separate pass, because copying the field into a cell would wipe out dots already blended
    // there.
    for (size_t k = 0; k < Goniometer::kSize; ++k)
        if (outlines[k].drawn)
            outlines[k].spans.blend (pixels, goniometer.colour (k).getPixelARGB(), picture.getBounds());

    // Limited to the rebuilt cells, since elsewhere the still picture already holds the arcs.
    for (const auto& area : underArcs)
        arcs.blend (pixels, area);
}
} // namespace orvane
