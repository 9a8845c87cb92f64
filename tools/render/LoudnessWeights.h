// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/OutputLayout.h"

#include <vector>

namespace orvane::cli
{
/** The ITU-R BS.1770-4 weight of every channel the renderer measures, by its speaker's BS.2051
    position: +1.5 dB (1.41) for the side surrounds, 1.0 for the fronts, the rear surrounds at
    +-135 degrees and the heights, 0 for LFE. */
struct LoudnessWeights
{
    /** A stereo input (L, R), or a mono one counted on both speakers as it is played. */
    static std::vector<double> forInput (int inputChannels);

    /** The file channels of a layout. */
    static std::vector<double> forLayout (const OutputLayout& layout);

    /** Two channels at +-30 degrees, as the fold-down is heard. */
    static std::vector<double> forStereo();
};
} // namespace orvane::cli
