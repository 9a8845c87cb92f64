// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PannerPainter.h"

#include <juce_graphics/juce_graphics.h>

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
    void markDot (juce::Rectangle<float> area) noexcept;

    /** Marks an area changed in this tick only. */
    void markChanged (juce::Rectangle<float> area) noexcept;

    /** Ends the tick with the rectangles to repaint into `repaints`: each row's runs of changed
        cells, widened until their borders lie outside `footprint`. */
    void endTick (const PannerPainter::OverlayFootprint& footprint, juce::RectangleList<int>& repaints);

private:
    static constexpr int kCellSize = 16;

    void mark (std::vector<std::uint8_t>& cells, juce::Rectangle<float> area) const noexcept;
    juce::Range<float> clearOfFootprint (juce::Range<float> span) const;

    int width = 0, columns = 0, rows = 0;
    std::vector<std::uint8_t> dotCells, lastDotCells, changedCells;
    std::vector<juce::Range<float>> extents; // of the footprint in the row being laid out
    std::vector<juce::Range<float>> spans; // that row's repaints
};
} // namespace orvane
