// SPDX-License-Identifier: GPL-3.0-or-later
#include "steered/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>

// Takes a cosine centred on one bin, plus a constant, through forward() and inverse(), which share
// the object's buffers.
TEST (RealFft, ForwardFindsTheBinAndInverseReturnsTheSignalTimesItsGain)
{
    orvane::RealFft fft;
    constexpr int n = 256, bin = 5;
    fft.prepare (n);
    ASSERT_EQ (fft.bins(), n / 2 + 1);

    // Kept apart because inverse() writes its result into time().
    float original[n];
    for (int i = 0; i < n; ++i)
        original[i] = fft.time()[i] = (float) std::cos (2.0 * 3.141592653589793 * bin * i / n) + 0.25f;
    fft.forward();

    EXPECT_NEAR (fft.spectrum()[0].real(), 0.25f * n, 1e-3);
    // The unscaled sum splits a unit cosine between bin 5 and its mirror, 256 / 2 = 128 each.
    EXPECT_NEAR (std::abs (fft.spectrum()[bin]), n / 2.0, 1e-3);
    EXPECT_NEAR (std::abs (fft.spectrum()[bin + 1]), 0.0, 1e-3);

    fft.inverse();
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (fft.time()[i], original[i] * fft.inverseGain(), 1e-3) << i;
}
