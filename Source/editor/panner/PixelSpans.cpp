// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelSpans.h"

#include <algorithm>
#include <cstring>

namespace orvane
{
namespace
{
/** Takes down the runs the renderer's edge table iteration hands to its solid-colour filler. */
struct SpanRecorder
{
    // The storage of the PixelSpans being traced, which add appends to directly.
    std::vector<PixelSpans::Span>& spans;
    // The row of the runs that follow; the edge table announces it before handing over that row's
    // runs.
    int y = 0;

    // Positions and widths are narrowed to 16 bits, so a traced shape must lie within -32768 to
    // 32767 pixels.
    void add (int x, int width, int level, PixelSpans::Span::Kind kind)
    {
        spans.push_back ({ (std::int16_t) x, (std::int16_t) y, (std::int16_t) width, (std::uint8_t) level, kind });
    }

    // EdgeTable::iterate calls its callback by these five names, so they can't be changed.
    void setEdgeTableYPos (int newY) { y = newY; }
    void handleEdgeTablePixel (int x, int level) { add (x, 1, level, PixelSpans::Span::Kind::partial); }
    void handleEdgeTablePixelFull (int x) { add (x, 1, 255, PixelSpans::Span::Kind::full); }
    void handleEdgeTableLine (int x, int width, int level) { add (x, width, level, PixelSpans::Span::Kind::line); }
    // Level 255 leaves a colour unchanged in multiplyAlpha, so a full run needs no kind of its
    // own.
    void handleEdgeTableLineFull (int x, int width) { add (x, width, 255, PixelSpans::Span::Kind::line); }
};

// The stride matters as well as the format, since blend indexes a row as an array of PixelRGB. A
// mismatch stops a debug build; otherwise the callers return without writing.
bool isRgb (const juce::Image::BitmapData& picture) noexcept
{
    const auto rgb = picture.pixelFormat == juce::Image::RGB && picture.pixelStride == (int) sizeof (juce::PixelRGB);
    jassert (rgb);
    return rgb;
}
} // namespace

void PixelSpans::trace (const juce::Path& path, const juce::AffineTransform& transform)
{
    // Room past the right edge: the edge table pulls edges beyond its bounds in to them.
    constexpr int kMargin = 2;
    // A shape from 10.3 to 19.6 fits the whole pixels 10 to 20, and the margin makes that 8 to 22.
    bounds = path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (kMargin);

    const juce::EdgeTable table (bounds, path, transform);
    // The recorder only appends, so the previous trace has to go first.
    spans.clear();
    SpanRecorder recorder { spans };
    table.iterate (recorder);
}

void PixelSpans::blend (juce::Image::BitmapData& picture, juce::PixelARGB colour, juce::Rectangle<int> area) const
{
    if (!isRgb (picture))
        return;

    // After this, every row and column reached below lies inside the picture.
    area = area.getIntersection ({ picture.width, picture.height });

    // The runs come row by row from the top, so those in the area's rows lie together.
    const auto first =
        std::lower_bound (spans.begin(), spans.end(), area.getY(), [] (const Span& span, int y) { return span.y < y; });

    for (auto it = first; it != spans.end() && it->y < area.getBottom(); ++it)
    {
        const auto& span = *it;

        // A run of 5 pixels from x = 10, in an area from 12 to 20, is blended from 12 up to but
        // not including 15. A single-pixel run either drops out here or keeps from at its own x.
        const int from = std::max ((int) span.x, area.getX());
        const int to = std::min (span.x + span.width, area.getRight());
        if (from >= to)
            continue;

        auto* line = reinterpret_cast<juce::PixelRGB*> (picture.getLinePointer (span.y));

        // The same operation per pixel as the renderer's filler, so the same rounding.
        switch (span.kind)
        {
            case Span::Kind::partial: line[from].blend (colour, span.level); break;
            case Span::Kind::full: line[from].blend (colour); break;
            case Span::Kind::line:
            {
                auto faded = colour;
                // The level is applied to the colour once for the whole run, on a copy, since the
                // next run starts from the full colour.
                faded.multiplyAlpha ((int) span.level);
                for (int x = from; x < to; ++x)
                    line[x].blend (faded);
                break;
            }
        }
    }
}

void PixelSpans::copyRows (juce::Image::BitmapData& picture, const juce::Image::BitmapData& from) const
{
    if (!isRgb (picture) || !isRgb (from) || picture.width != from.width || picture.height != from.height)
        return;

    // Each pass takes all the runs of one row, which lie next to each other in the list, and
    // copies a single stretch: runs at 4 to 7 and 10 to 12 copy 4 to 12.
    for (auto row = spans.begin(); row != spans.end();)
    {
        const auto y = row->y;
        int start = row->x, end = row->x + row->width;
        auto next = row + 1;
        for (; next != spans.end() && next->y == y; ++next)
        {
            start = std::min (start, (int) next->x);
            end = std::max (end, next->x + next->width);
        }
        // Moved on before the checks below, so that a row skipped by them is not visited again.
        row = next;

        // The traced shape may hang over the picture's edges, and only the part inside is copied.
        start = std::max (start, 0);
        end = std::min (end, picture.width);
        if (y < 0 || y >= picture.height || start >= end)
            continue;

        std::memcpy (picture.getPixelPointer (start, y), from.getPixelPointer (start, y),
                     (size_t) ((end - start) * picture.pixelStride));
    }
}

void copyPixels (juce::Image::BitmapData& to, const juce::Image::BitmapData& from, juce::Rectangle<int> area)
{
    if (!isRgb (to) || !isRgb (from) || to.width != from.width || to.height != from.height)
        return;

    // Clipping to one picture serves for both, because their sizes were found equal above.
    area = area.getIntersection ({ to.width, to.height });

    // Copied row by row, since only the area's part of each row may change and rows may have
    // padding between them.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        std::memcpy (to.getPixelPointer (area.getX(), y), from.getPixelPointer (area.getX(), y),
                     (size_t) (area.getWidth() * to.pixelStride));
}
} // namespace orvane
