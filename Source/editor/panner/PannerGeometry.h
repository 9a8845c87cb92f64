// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PannerSource.h"

namespace orvane
{
/** A filled circle as the panner draws it: a source, a halo, a goniometer dot. */
struct Disc
{
    juce::Point<float> centre;
    float radius;

    juce::Rectangle<float> area() const noexcept
    {
        return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
    }
};

/** Where things sit in the panner for one component size: the field's centre,
    the curve from level to radius and back, source positions, the centre zone,
    the ring of off sources and the legend rows. */
class PannerGeometry
{
public:
    static constexpr float kFieldRadius = 180.0f;
    static constexpr double kCentreZoneFraction = 0.112; // of the field radius
    static constexpr float kCentreZoneRadius = 20.16f;
    static constexpr float kOffRingRadius = 9.0f;
    static constexpr float kLegendRowHeight = 17.0f;

    PannerGeometry (int width, int height) noexcept;

    juce::Point<float> getCentre() const noexcept { return centre; }

    /** Radius of a level: 0 dB on the rim, -40 dB and below on the innermost radius. */
    static float radiusForDb (double db) noexcept;

    /** The level at a distance from the centre given as a fraction of the field
        radius; the inverse of radiusForDb within -40 to 0 dB. */
    static double dbForRadiusFraction (double fraction) noexcept;

    /** Azimuth in degrees, positive to the screen's left, 0 at the top. */
    juce::Point<float> positionOf (double azimuth, float radius) const noexcept;
    juce::Point<float> positionOf (const PannerSource&) const noexcept;

    bool isInCentreZone (juce::Point<float>) const noexcept;

    /** Place `k` of `count` on the small ring of off sources, clockwise from the right. */
    juce::Point<float> offRingPosition (int k, int count) const noexcept;

    juce::Rectangle<float> legendRowBounds (int row) const noexcept;

private:
    juce::Point<float> centre;
    float height;
};
} // namespace orvane
