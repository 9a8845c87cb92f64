// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/SpeakerLayout.h"

#include <string_view>

namespace orvane
{
/** Where a speaker stands, as ITU-R BS.2051 places it for each layout: azimuth in degrees,
    positive to the listener's left (the SOFA convention), and elevation in degrees. The
    loudness weights and the binaural preview both read this one table. */
struct SpeakerPosition
{
    double azimuth = 0.0, elevation = 0.0;
    bool lfe = false; // no direction: the low-frequency effects channel

    /** BS.2051's position of a speaker in a layout. The side pair is at +-110 degrees in 5.1
        (M+110) and at +-90 in the 7.1 layouts, where the rear pair takes +-135; the height pairs
        stand on the upper layer, 30 degrees up, at +-45 (U+045) and +-135 (U+135). A 5.1 whose
        surrounds a file names as back speakers has them at +-120, the back end of the +-100 to
        +-120 that BS.2051 allows them. */
    static constexpr SpeakerPosition of (int layoutKind, int speaker, bool surroundsAtBack = false)
    {
        const double side = layoutKind == Layout51 ? (surroundsAtBack ? 120.0 : 110.0) : 90.0;
        constexpr double upper = 30.0;
        switch (speaker)
        {
            case L: return { 30.0, 0.0 };
            case R: return { -30.0, 0.0 };
            case C: return { 0.0, 0.0 };
            case LFE: return { 0.0, 0.0, true };
            case Ls: return { side, 0.0 };
            case Rs: return { -side, 0.0 };
            case Lrs: return { 135.0, 0.0 };
            case Rrs: return { -135.0, 0.0 };
            case Ltf: return { 45.0, upper };
            case Rtf: return { -45.0, upper };
            case Ltb: return { 135.0, upper };
            case Rtb: return { -135.0, upper };
            default: return {};
        }
    }

    /** The speaker of a short name ("L", "Ltf", ...), or -1. */
    static int speakerNamed (const char* name)
    {
        for (int k = 0; k < kNumSpeakers; ++k)
            if (std::string_view (kSpeakerNames[k]) == name)
                return k;
        return -1;
    }
};
} // namespace orvane
