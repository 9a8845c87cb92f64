// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PannerPainter.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orvane
{
/** The coarse grid of cells a panner tick repaints in, and the rectangles made of it. The
    framework keeps every rectangle of a repaint apart, so neighbouring changes share a cell;
    and it rounds a run of antialiased pixels cut by a repaint's border differently from the
    whole run, so every rectangle's left and right borders are kept clear of what is drawn
    over the field. */
class RepaintGrid
{
public:
    /** Sizes the grid for a panner of this size, with nothing marked. */
    void resize (int width, int height);

    /** Starts a tick: what showed a dot last tick is marked changed. */
    void beginTick();

    /** Marks where a goniometer dot shows now: changed in this tick and the next. */
    void markDot (juce::Rectangle<float> area) noexcept
    {
        mark (dotCells, area);
        mark (changedCells, area);
    }

    /** Marks an area changed in this tick only. */
    void markChanged (juce::Rectangle<float> area) noexcept { mark (changedCells, area); }

    /** True if anything is marked changed in this tick. */
    bool anyChanged() const noexcept
    {
        return std::any_of (changedCells.begin(), changedCells.end(), [] (std::uint8_t c) { return c != 0; });
    }

    /** Ends the tick with the rectangles to repaint into `repaints`: each row's runs of changed
        cells, widened until their borders lie outside `footprint`. */
    void endTick (const PannerPainter::OverlayFootprint& footprint, juce::RectangleList<int>& repaints);

private:
    static constexpr int kCellPoints = 16; // a cell's side, in the panner's points

    void mark (std::vector<std::uint8_t>& cells, juce::Rectangle<float> area) const noexcept
    {
        // Antialiased edges reach a little past a shape's own area.
        constexpr float kEdge = 2.0f;
        const auto cell = [] (float v)
        {
            return (int) std::floor (v * (1.0f / (float) kCellPoints));
        };
        const int x0 = std::max (0, cell (area.getX() - kEdge)),
                  x1 = std::min (columns - 1, cell (area.getRight() + kEdge));
        const int y0 = std::max (0, cell (area.getY() - kEdge)),
                  y1 = std::min (rows - 1, cell (area.getBottom() + kEdge));

        if (x0 > x1)
            return;
        for (int y = y0; y <= y1; ++y)
            std::fill (cells.begin() + y * columns + x0, cells.begin() + y * columns + x1 + 1, std::uint8_t { 1 });
    }
    juce::Range<float> clearOfFootprint (juce::Range<float> span) const;

    int width = 0, columns = 0, rows = 0;
    std::vector<std::uint8_t> dotCells, lastDotCells, changedCells;
    std::vector<juce::Range<float>> extents; // of the footprint in the row being laid out
    std::vector<juce::Range<float>> spans; // that row's repaints
};
} // namespace orvane
