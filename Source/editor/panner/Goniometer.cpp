// SPDX-License-Identifier: GPL-3.0-or-later
#include "Goniometer.h"

namespace orvane
{
std::optional<Disc> Goniometer::dot (size_t k, juce::Point<float> centre) const noexcept
{
    // Mid runs up the screen, side across it at twice the scale; the dots stay inside the rings.
    constexpr float kMidScale = 0.828f * PannerGeometry::kFieldRadius;
    constexpr float kSideScale = 2.0f * kMidScale;
    constexpr float kReach = 0.92f * PannerGeometry::kFieldRadius;
    constexpr float kVisible = 0.05f;
    constexpr float kDotRadius = 0.9f;

    if (!enabled || !(brightnesses[k] >= kVisible))
        return std::nullopt;

    const auto& point = points[k];
    const juce::Point<float> p (centre.x - kSideScale * point.y, centre.y - kMidScale * point.x);

    // Written so that a point made of NaNs (a broken input signal) is skipped too.
    if (!(p.getDistanceSquaredFrom (centre) <= kReach * kReach))
        return std::nullopt;

    return Disc { p, kDotRadius };
}

juce::Colour Goniometer::colour (size_t k) const noexcept
{
    const juce::Colour ink (0xffa0bee6);
    return ink.withAlpha (0.4f * brightnesses[k]);
}
} // namespace orvane
