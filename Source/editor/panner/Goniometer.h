// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PannerGeometry.h"

#include <array>
#include <optional>

namespace orvane
{
/** The goniometer's picture of the input: a ring of its latest points, mid against
    side, each shown as a dot that fades from full brightness tick by tick. */
class Goniometer
{
public:
    static constexpr size_t kSize = 512;
    static constexpr float kDecayPerTick = 0.95f;

    /** Off, it takes no points and shows no dots; the dots it holds keep fading. */
    bool enabled = true;

    /** Stores a point of the input at full brightness, over the oldest one. */
    void push (float mid, float side) noexcept
    {
        points[next] = { mid, side };
        brightnesses[next] = 1.0f;
        next = (next + 1) % kSize;
    }

    /** One tick's fading of every dot. */
    void decay() noexcept
    {
        for (auto& b : brightnesses)
            b *= kDecayPerTick;
    }

    /** Where point `k`'s dot is drawn round a field's `centre`, if it shows. */
    std::optional<Disc> dot (size_t k, juce::Point<float> centre) const noexcept;

    /** The colour of point `k`'s dot. */
    juce::Colour colour (size_t k) const noexcept;

    /** Point `k` as (mid, side), and its brightness: 1 when it arrives. */
    juce::Point<float> point (size_t k) const noexcept { return points[k]; }
    float brightness (size_t k) const noexcept { return brightnesses[k]; }

    /** The slot the next point goes into. */
    size_t nextSlot() const noexcept { return next; }

private:
    std::array<juce::Point<float>, kSize> points {};
    std::array<float, kSize> brightnesses {};
    size_t next = 0;
};
} // namespace orvane
