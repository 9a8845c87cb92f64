// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orvane::loudness
{
/** The K-weighting of ITU-R BS.1770-4 for one sample rate: the pre-filter's high shelf followed
    by the RLB high-pass, each a biquad derived from its analogue prototype, so every rate gets
    filters of its own rather than the 48 kHz table's. */
struct KWeighting
{
    // The shelf: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
    double shelfB0 = 1.0, shelfB1 = 0.0, shelfB2 = 0.0, shelfA1 = 0.0, shelfA2 = 0.0;
    // The high-pass's numerator is 1, -2, 1 at every rate: z = y - 2 y1 + y2 - a1 z1 - a2 z2.
    double highPassA1 = 0.0, highPassA2 = 0.0;

    static KWeighting forSampleRate (double sampleRate);
};
} // namespace orvane::loudness
