// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <complex>
#include <memory>

namespace orvane
{
/** A real-to-complex FFT of one power-of-two size, single precision, with its
    own aligned buffers. Plans are made in prepare(), under one process-wide
    lock, never on the audio thread; forward() and inverse() then only run them.
    FFTW3f when the build has it, otherwise the framework's FFT. */
class RealFft
{
public:
    RealFft();
    ~RealFft();
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;

    /** Plans for `size` points (a power of two, at least 16); allocates. */
    void prepare (int size);

    int size() const noexcept { return points; }
    int bins() const noexcept { return points / 2 + 1; }

    /** The time-domain buffer forward() reads and inverse() writes: size() floats. */
    float* time() noexcept { return timeData; }

    /** The spectrum forward() writes and inverse() reads: bins() values. */
    std::complex<float>* spectrum() noexcept { return spectrumData; }

    /** time() to spectrum(). */
    void forward() noexcept;

    /** spectrum() to time(), times inverseGain(): the caller folds that into its own scaling. */
    void inverse() noexcept;

    /** The factor inverse(forward(x)) applies to x. */
    float inverseGain() const noexcept { return (float) points; }

private:
    struct Plans;
    std::unique_ptr<Plans> plans;
    int points = 0;
    float* timeData = nullptr;
    std::complex<float>* spectrumData = nullptr;
};
} // namespace orvane
