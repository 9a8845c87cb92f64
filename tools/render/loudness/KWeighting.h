// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orvane::loudness
{
/** The K-weighting of ITU-R BS.1770-4 for one sample rate: the pre-filter's high shelf followed
    by the RLB high-pass. BS.1770 defines them by their 48 kHz coefficients, and that response is
    what every rate holds below its Nyquist frequency:
    - the high-pass is its analogue prototype through the bilinear transform, with the 48 kHz
      numerator's gain (the standard's 1, -2, 1 is 1.005 times a unit pass band) at every rate;
    - the shelf is its analogue prototype from 44.1 kHz up; below, where the bilinear transform
      would squeeze the prototype's whole response under a Nyquist frequency that cuts the
      48 kHz one short, it is the shelf-shaped biquad (unit gain at DC) whose magnitude, with the
      high-pass's, is closest in dB to the 48 kHz response from DC to Nyquist.
    Below kMinimumSampleRate no biquad holds the response, and loudness is not measured. */
struct KWeighting
{
    /** The lowest rate whose K-weighting is defined: from here up the response holds within
        0.07 dB to 0.45 of the rate, and within 0.02 LU on noise. */
    static constexpr double kMinimumSampleRate = 2000.0;

    // The shelf: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
    double shelfB0 = 1.0, shelfB1 = 0.0, shelfB2 = 0.0, shelfA1 = 0.0, shelfA2 = 0.0;
    // The high-pass, whose numerator is b0 times 1, -2, 1: z = b0 (y - 2 y1 + y2) - a1 z1 - a2 z2.
    double highPassB0 = 1.0, highPassA1 = 0.0, highPassA2 = 0.0;
    /** Whether the high-pass's recursion needs double precision: its poles crowd 1 as the rate
        rises, and float holds them well enough up to kFloatHighPassUpTo. */
    bool preciseHighPass = false;

    static constexpr double kFloatHighPassUpTo = 96000.0;

    static bool isDefinedAt (double sampleRate) { return sampleRate >= kMinimumSampleRate; }

    /** The weighting for a rate of at least kMinimumSampleRate; below it, a unit response. */
    static KWeighting forSampleRate (double sampleRate);

    /** The squared magnitude of both stages at `frequency`, for this weighting's `sampleRate`. */
    double powerGain (double frequency, double sampleRate) const;

    /** The squared magnitude of BS.1770-4's 48 kHz table at `frequency`, held at its Nyquist
        value above 24 kHz (where both stages are flat): the response every rate holds. */
    static double referencePowerGain (double frequency);
};
} // namespace orvane::loudness
