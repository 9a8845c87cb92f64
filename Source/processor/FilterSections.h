// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>

/** Recursive filter sections in transposed direct form II, double precision.
    They are plain records so the renderer can copy them into registers for a
    chunk of samples and write the state back afterwards. */
namespace orvane
{
struct FirstOrderSection
{
    double b0 = 1.0, b1 = 0.0, a1 = 0.0;
    double z = 0.0;

    inline double process (double x) noexcept
    {
        const double y = b0 * x + z;
        z = b1 * x - a1 * y;
        return y;
    }

    void setCoefficients (double newB0, double newB1, double newA1) noexcept
    {
        b0 = newB0;
        b1 = newB1;
        a1 = newA1;
    }

    void reset() noexcept { z = 0.0; }
    bool hasFiniteState() const noexcept { return std::isfinite (z); }
};

struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    inline double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = (b1 * x + z2) - a1 * y; // z2 is ready early; this keeps the feedback path short
        z2 = b2 * x - a2 * y;
        return y;
    }

    void setCoefficients (double newB0, double newB1, double newB2, double newA1, double newA2) noexcept
    {
        b0 = newB0;
        b1 = newB1;
        b2 = newB2;
        a1 = newA1;
        a2 = newA2;
    }

    void reset() noexcept { z1 = z2 = 0.0; }
    bool hasFiniteState() const noexcept { return std::isfinite (z1) && std::isfinite (z2); }
};

/** A first-order section followed by a second-order section of quality factor 1:
    together a third-order Butterworth low-pass or high-pass. */
struct ThirdOrderFilter
{
    FirstOrderSection first;
    Biquad second;

    inline double process (double x) noexcept { return second.process (first.process (x)); }

    void reset() noexcept
    {
        first.reset();
        second.reset();
    }
    bool hasFiniteState() const noexcept { return first.hasFiniteState() && second.hasFiniteState(); }
};

/** Two doubles processed together (left, right); one SSE2 or NEON register. */
using Double2 = double __attribute__ ((vector_size (16)));

/** A left and a right filter with the same coefficients, run as one two-lane
    filter. Each lane computes exactly what the mono section would. */
struct StereoBiquad
{
    double b0, b1, b2, a1, a2;
    Double2 z1, z2;

    StereoBiquad (const Biquad& l, const Biquad& r) noexcept
        : b0 (l.b0), b1 (l.b1), b2 (l.b2), a1 (l.a1), a2 (l.a2), z1 { l.z1, r.z1 }, z2 { l.z2, r.z2 }
    {
    }

    inline Double2 process (Double2 x) noexcept
    {
        const Double2 y = b0 * x + z1;
        z1 = (b1 * x + z2) - a1 * y;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void storeTo (Biquad& l, Biquad& r) const noexcept
    {
        l.z1 = z1[0];
        l.z2 = z2[0];
        r.z1 = z1[1];
        r.z2 = z2[1];
    }
};

struct StereoThirdOrderFilter
{
    double b0, b1, a1;
    Double2 z;
    StereoBiquad second;

    StereoThirdOrderFilter (const ThirdOrderFilter& l, const ThirdOrderFilter& r) noexcept
        : b0 (l.first.b0), b1 (l.first.b1), a1 (l.first.a1), z { l.first.z, r.first.z }, second (l.second, r.second)
    {
    }

    inline Double2 process (Double2 x) noexcept
    {
        const Double2 y = b0 * x + z;
        z = b1 * x - a1 * y;
        return second.process (y);
    }

    void storeTo (ThirdOrderFilter& l, ThirdOrderFilter& r) const noexcept
    {
        l.first.z = z[0];
        r.first.z = z[1];
        second.storeTo (l.second, r.second);
    }
};
} // namespace orvane
