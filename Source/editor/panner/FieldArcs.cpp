// SPDX-License-Identifier: GPL-3.0-or-later
#include "FieldArcs.h"

#include "PannerComponent.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
// Keeps a copy and a traced outline of each arc, so that blending needs no new tracing. An update
// compares the painter's arcs with the copies and retraces them all on a difference; blend and
// mayTouch then work from the copies alone.
bool FieldArcs::update (PannerComponent& panner, const juce::AffineTransform& toPicture)
{
    // The stroke's accuracy follows the pixel scale, taken as the renderer takes it from its transform.
    const auto pixelScale = std::sqrt (std::abs (toPicture.getDeterminant()));
    const auto& arcs = panner.arcs (pixelScale);

    // A different number of arcs also counts as a change, but a different toPicture goes unnoticed
    // here.
    const auto same = valid && std::equal (arcs.begin(), arcs.end(), traced.begin(), traced.end(),
                                           [] (const auto& arc, const Traced& t) { return arc.looksLike (t.look); });
    if (same)
        return false;

    traced.resize (arcs.size());
    for (size_t k = 0; k < arcs.size(); ++k)
    {
        traced[k].look = arcs[k];
        traced[k].spans.trace (panner.arcOutline (arcs[k]), toPicture);
    }
    valid = true;
    return true;
}

void FieldArcs::forget() noexcept
{
    // Only the flag falls: blend and mayTouch keep using the old arcs until the next update.
    valid = false;
}

void FieldArcs::blend (juce::Image::BitmapData& picture, juce::Rectangle<int> area) const
{
    for (const auto& arc : traced)
        if (arc.spans.getBounds().intersects (area))
            arc.spans.blend (picture, arc.look.colour.getPixelARGB(), area);
}

bool FieldArcs::mayTouch (const Disc& dot) const noexcept
{
    return std::any_of (traced.begin(), traced.end(), [&dot] (const Traced& t) { return t.look.mayTouch (dot); });
}
} // namespace orvane
