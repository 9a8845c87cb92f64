// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <editor/panner/PannerComponent.h>

/** Lights every halo at half scale and fills the goniometer's ring with bright points of a
    signal a little wider than mono: the panner as it looks while audio plays. */
inline void makeBusy (orvane::PannerComponent& panner)
{
    for (const auto& s : panner.getSources())
        panner.setSourceLevel (s.name, 0.5f);
    for (int i = 0; i < orvane::PannerComponent::kTicksPerHaloStep; ++i)
        panner.tick();

    juce::Random random (5);
    for (size_t i = 0; i < orvane::Goniometer::kSize; ++i)
    {
        const auto mid = (random.nextFloat() - 0.5f) * 1.1f;
        panner.goniometer.push (mid, (random.nextFloat() - 0.5f) * 0.3f);
    }
}
