// SPDX-License-Identifier: GPL-3.0-or-later
#include "RepaintGrid.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
// Gathers a tick's changes as marked cells and turns them into rectangles to repaint. After
// resize, each tick runs beginTick, then the marks, then endTick. The swap at the end of endTick
// hands the dots' cells to the next beginTick, so a dot's old place is repainted along with its
// new one. Sizes round up to whole cells: 100 points take (100 + 15) / 16 = 7 columns.
void RepaintGrid::resize (int newWidth, int height)
{
    width = newWidth;
    columns = (width + kCellPoints - 1) / kCellPoints;
    rows = (height + kCellPoints - 1) / kCellPoints;
    const auto cells = (size_t) (columns * rows);
    dotCells.assign (cells, 0);
    lastDotCells.assign (cells, 0);
    changedCells.assign (cells, 0);
}

void RepaintGrid::beginTick()
{
    // After the swap this holds the marks of two ticks ago, which must not linger.
    std::fill (dotCells.begin(), dotCells.end(), 0);
    changedCells = lastDotCells;
}

juce::Range<float> RepaintGrid::clearOfFootprint (juce::Range<float> span) const
{
    // Repeats because widening over one extent can reach another already passed: 16 to 32 with
    // extents 40 to 60 and 30 to 42 grows to 42 in the first pass and to 60 in the second.
    for (bool grew = true; grew;)
    {
        grew = false;
        for (const auto& extent : extents)
            if (extent.intersects (span) && !span.contains (extent))
            {
                span = span.getUnionWith (extent);
                grew = true;
            }
    }

    // Out to whole cells only where that stays clear too, or neighbouring items would chain together.
    const auto clear = [this] (juce::Range<float> gap)
    {
        return std::none_of (extents.begin(), extents.end(), [gap] (const auto& e) { return e.intersects (gap); });
    };
    constexpr auto cell = (float) kCellPoints;
    const auto gridStart = std::max (0.0f, std::floor (span.getStart() / cell) * cell);
    // A span ending at 60 goes on to 64, unless an extent lies in between or the panner ends
    // sooner.
    const auto gridEnd = std::min ((float) width, std::ceil (span.getEnd() / cell) * cell);
    if (clear ({ gridStart, span.getStart() }))
        span.setStart (gridStart);
    if (clear ({ span.getEnd(), gridEnd }))
        span.setEnd (gridEnd);
    return span;
}

void RepaintGrid::endTick (const PannerPainter::OverlayFootprint& footprint, juce::RectangleList<int>& repaints)
{
    for (int y = 0; y < rows; ++y)
    {
        const auto top = (float) (y * kCellPoints);
        const auto row = changedCells.begin() + y * columns;
        // An unchanged row is left before the footprint is asked for its extents.
        if (std::none_of (row, row + columns, [] (std::uint8_t c) { return c != 0; }))
            continue;

        extents.clear();
        footprint.extents (top, top + (float) kCellPoints, extents);

        // Runs closer than a cell become one.
        spans.clear();
        for (int x = 0; x < columns;)
        {
            if (row[x] == 0)
            {
                ++x;
                continue;
            }
            const int first = x;
            while (x < columns && row[x] != 0)
                ++x;
            const auto span = clearOfFootprint ({ (float) (first * kCellPoints), (float) (x * kCellPoints) });

            // Widening can also carry a span back over the one before it; that passes this test
            // too, so the two merge.
            if (!spans.empty() && spans.back().getEnd() + (float) kCellPoints > span.getStart())
                spans.back() = clearOfFootprint (spans.back().getUnionWith (span));
            else
                spans.push_back (span);
        }

        for (const auto& span : spans)
        {
            // Rounded outwards, so that whole-number borders don't cut into the span.
            const auto left = std::max (0, (int) std::floor (span.getStart()));
            const auto right = std::min (width, (int) std::ceil (span.getEnd()));
            repaints.add ({ left, y * kCellPoints, right - left, kCellPoints });
        }
    }

    std::swap (dotCells, lastDotCells);
}
} // namespace orvane
