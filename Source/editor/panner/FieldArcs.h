// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PannerPainter.h"
#include "PixelSpans.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace orvane
{
class PannerComponent;

/** The pairs' arcs blended straight into RGB pictures, as the framework's renderer fills
    them. They change only when a pair does, so a window keeps them in its still picture
    under the goniometer and blends them again over the few dots that come near one:
    the same picture as with the arcs drawn over every dot at every tick. */
class FieldArcs
{
public:
    /** Traces the arcs `panner` shows now, for pictures that `toPicture` maps it into;
        `toPicture` must stay the same until the next forget. True if they look different
        from the arcs traced last. */
    bool update (PannerComponent& panner, const juce::AffineTransform& toPicture);

    /** Nothing traced: the next update reports a change. */
    void forget() noexcept;

    /** Blends every arc, back to front, into the part `area` of `picture`. */
    void blend (juce::Image::BitmapData& picture, juce::Rectangle<int> area) const;

    /** Whether a dot, in the panner's coordinates, may share a pixel with an arc. */
    bool mayTouch (const Disc& dot) const noexcept;

private:
    struct Traced
    {
        PannerPainter::Arc look; // a copy of values: nothing in it points into the painter
        PixelSpans spans;
    };

    std::vector<Traced> traced;
    bool valid = false;
};
} // namespace orvane
