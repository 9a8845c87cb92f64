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
        b0 = newB0; b1 = newB1; a1 = newA1;
    }

    void reset() noexcept                 { z = 0.0; }
    bool hasFiniteState() const noexcept  { return std::isfinite (z); }
};

struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    inline double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void setCoefficients (double newB0, double newB1, double newB2, double newA1, double newA2) noexcept
    {
        b0 = newB0; b1 = newB1; b2 = newB2; a1 = newA1; a2 = newA2;
    }

    void reset() noexcept                 { z1 = z2 = 0.0; }
    bool hasFiniteState() const noexcept  { return std::isfinite (z1) && std::isfinite (z2); }
};

/** A first-order section followed by a second-order section of quality factor 1:
    together a third-order Butterworth low-pass or high-pass. */
struct ThirdOrderFilter
{
    FirstOrderSection first;
    Biquad second;

    inline double process (double x) noexcept { return second.process (first.process (x)); }

    void reset() noexcept                 { first.reset(); second.reset(); }
    bool hasFiniteState() const noexcept  { return first.hasFiniteState() && second.hasFiniteState(); }
};
} // namespace orvane
