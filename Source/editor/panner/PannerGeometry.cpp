// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerGeometry.h"

#include <cmath>

namespace orvane
{

namespace
{
// Levels from -40 to 0 dB spread over the outer 86 % of the radius on a curve
// that gives the loud end more room.
constexpr double kInnerFraction = 0.14;
constexpr double kCurveSpan = 0.86;
constexpr double kCurveExponent = 1.7;
constexpr double kLevelSpanDb = 40.0;
} // namespace

PannerGeometry::PannerGeometry (int width, int height_) noexcept
    : centre ((float) width * 0.5f + 36.0f, (float) height_ * 0.5f + 4.0f), height ((float) height_)
{
}

float PannerGeometry::radiusForDb (double db) noexcept
{
    // The level is first scaled to 0 to 1 across the 40 dB span. For -20 dB, e is 0.5, 0.5 to the
    // power 1.7 is about 0.308, the fraction becomes about 0.405 and the radius about 72.8.
    const auto e = db / kLevelSpanDb + 1.0;
    // Below -40 dB, e is negative, and a negative base with a fractional exponent would give NaN,
    // so that case takes the inner radius without calling pow. Levels above 0 dB are held at the
    // rim.
    const auto fraction =
        e < 0.0 ? kInnerFraction : kCurveSpan * std::pow (std::min (e, 1.0), kCurveExponent) + kInnerFraction;
    return (float) fraction * kFieldRadius;
}

double PannerGeometry::dbForRadiusFraction (double fraction) noexcept
{
    // Fractions inside the inner radius would make the base negative; held at 0 they come out as
    // -40 dB.
    const auto q = std::max ((fraction - kInnerFraction) / kCurveSpan, 0.0);
    return juce::jlimit (-kLevelSpanDb, 0.0, kLevelSpanDb * std::pow (q, 1.0 / kCurveExponent) - kLevelSpanDb);
}

juce::Point<float> PannerGeometry::positionOf (double azimuth, float radius) const noexcept
{
    // With 90 degrees and radius 100, a is -90 degrees, so the point lies 100 to the left of the
    // centre.
    const auto a = -juce::degreesToRadians (azimuth);
    return { (float) (centre.x + radius * std::sin (a)), (float) (centre.y - radius * std::cos (a)) };
}

juce::Point<float> PannerGeometry::positionOf (const PannerSource& s) const noexcept
{
    return positionOf (s.azimuth, radiusForDb (s.gainDb));
}

bool PannerGeometry::isInCentreZone (juce::Point<float> p) const noexcept
{
    return p.getDistanceFrom (centre) < kCentreZoneRadius;
}

juce::Point<float> PannerGeometry::offRingPosition (int k, int count) const noexcept
{
    // A count of zero would otherwise divide by zero below.
    const auto n = count < 2 ? 1 : count;
    const auto theta = juce::MathConstants<float>::twoPi * (float) k / (float) n;
    return { centre.x + kOffRingRadius * std::cos (theta), centre.y + kOffRingRadius * std::sin (theta) };
}

juce::Rectangle<float> PannerGeometry::legendRowBounds (int row) const noexcept
{
    constexpr float kRowPitch = 18.0f;
    // Rows are 17 high on a pitch of 18, which leaves a gap of 1 between neighbours.
    return { 6.0f, height - 116.0f + kRowPitch * (float) row, 152.0f, kLegendRowHeight };
}
} // namespace orvane
