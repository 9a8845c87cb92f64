// SPDX-License-Identifier: GPL-3.0-or-later
#include "GoniometerDots.h"

#include <PannerComponent.h>

#include <cstring>

namespace orvane
{
namespace
{
/** Takes down the runs the renderer's edge table iteration hands to its solid-colour filler. */
struct SpanRecorder
{
    std::vector<GoniometerDots::Span>& spans;
    int y = 0;

    void add (int x, int width, int level, GoniometerDots::Span::Kind kind)
    {
        spans.push_back ({ (std::int16_t) x, (std::int16_t) y, (std::int16_t) width, (std::uint8_t) level, kind });
    }

    void setEdgeTableYPos (int newY) { y = newY; }
    void handleEdgeTablePixel (int x, int level) { add (x, 1, level, GoniometerDots::Span::Kind::partial); }
    void handleEdgeTablePixelFull (int x) { add (x, 1, 255, GoniometerDots::Span::Kind::full); }
    void handleEdgeTableLine (int x, int width, int level) { add (x, width, level, GoniometerDots::Span::Kind::line); }
    void handleEdgeTableLineFull (int x, int width) { add (x, width, 255, GoniometerDots::Span::Kind::line); }
};
} // namespace

void GoniometerDots::trace (Outline& outline, const PannerPainter::Disc& dot) const
{
    juce::Path path;
    path.addEllipse (dot.area());

    // Room past the right edge: the edge table pulls edges beyond its bounds in to them.
    constexpr int kMargin = 2;
    outline.centre = dot.centre;
    outline.bounds = dot.area().transformedBy (tracedFor).getSmallestIntegerContainer().expanded (kMargin);

    const juce::EdgeTable table (outline.bounds, path, tracedFor);
    outline.spans.clear();
    SpanRecorder recorder { outline.spans };
    table.iterate (recorder);
    outline.traced = true;
}

void GoniometerDots::blend (juce::Image::BitmapData& pixels, const Outline& outline, juce::PixelARGB colour)
{
    const juce::Rectangle<int> area (pixels.width, pixels.height);

    for (const auto& span : outline.spans)
    {
        if (span.y < area.getY() || span.y >= area.getBottom())
            continue;

        const int from = std::max ((int) span.x, area.getX());
        const int to = std::min (span.x + span.width, area.getRight());
        auto* line = reinterpret_cast<juce::PixelRGB*> (pixels.getLinePointer (span.y));

        // The same operation per pixel as the renderer's filler, so the same rounding.
        switch (span.kind)
        {
            case Span::Kind::partial:
                if (from < to)
                    line[from].blend (colour, span.level);
                break;
            case Span::Kind::full:
                if (from < to)
                    line[from].blend (colour);
                break;
            case Span::Kind::line:
            {
                auto faded = colour;
                faded.multiplyAlpha ((int) span.level);
                for (int x = from; x < to; ++x)
                    line[x].blend (faded);
                break;
            }
        }
    }
}

void GoniometerDots::forget() noexcept
{
    for (auto& outline : outlines)
        outline.drawn = false;
}

void GoniometerDots::draw (juce::Image& picture, const juce::Image& still, const PannerComponent& panner,
                           const juce::AffineTransform& toPicture)
{
    jassert (picture.getFormat() == juce::Image::RGB && still.getFormat() == juce::Image::RGB);
    jassert (picture.getBounds() == still.getBounds());

    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
    {
        const juce::Image::BitmapData stillPixels (still, juce::Image::BitmapData::readOnly);
        for (auto& outline : outlines)
        {
            if (!outline.drawn)
                continue;
            const auto area = outline.bounds.getIntersection (picture.getBounds());
            for (int y = area.getY(); y < area.getBottom(); ++y)
                std::memcpy (pixels.getPixelPointer (area.getX(), y), stillPixels.getPixelPointer (area.getX(), y),
                             (size_t) (area.getWidth() * pixels.pixelStride));
            outline.drawn = false;
        }
    }

    const auto count = std::min (panner.goniometerPoints.size(), panner.goniometerBrightness.size());
    if (outlines.size() != count || toPicture != tracedFor)
    {
        outlines.assign (count, {});
        tracedFor = toPicture;
    }

    for (size_t k = 0; k < count; ++k)
    {
        const auto dot = PannerPainter::goniometerDot (panner, k);
        if (!dot)
            continue;

        auto& outline = outlines[k];
        if (!outline.traced || outline.centre != dot->centre)
            trace (outline, *dot);

        outline.drawn = true;
        blend (pixels, outline, PannerPainter::goniometerColour (panner.goniometerBrightness[k]).getPixelARGB());
    }
}
} // namespace orvane
