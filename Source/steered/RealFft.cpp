// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealFft.h"

#include <cstring>
#include <mutex>
#include <vector>

#if ORVANE_HAS_FFTW
#include <fftw3.h>
#else
#include <juce_dsp/juce_dsp.h>
#endif

namespace orvane
{
#if ORVANE_HAS_FFTW
namespace
{
// FFTW's planner is not thread-safe, and hosts prepare several instances at once.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

struct RealFft::Plans
{
    fftwf_plan forward = nullptr, inverse = nullptr;
    float* time = nullptr;
    fftwf_complex* spectrum = nullptr;

    Plans (int size)
    {
        const std::lock_guard<std::mutex> guard (plannerLock());
        time = fftwf_alloc_real ((size_t) size);
        spectrum = fftwf_alloc_complex ((size_t) size / 2 + 1);
        // Estimated, not measured: a measured plan may differ from one process to the next,
        // and with it the rounding, so two renders of one file would not match bit for bit.
        // The buffers are FFTW's own, so the plan keeps its SIMD kernels.
        forward = fftwf_plan_dft_r2c_1d (size, time, spectrum, FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d (size, spectrum, time, FFTW_ESTIMATE);
    }

    ~Plans()
    {
        const std::lock_guard<std::mutex> guard (plannerLock());
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        fftwf_free (time);
        fftwf_free (spectrum);
    }
};

void RealFft::forward() noexcept
{
    fftwf_execute (plans->forward);
}

void RealFft::inverse() noexcept
{
    // c2r destroys its input; callers build a fresh spectrum for every inverse.
    fftwf_execute (plans->inverse);
}
#else
struct RealFft::Plans
{
    juce::dsp::FFT fft;
    std::vector<float> work; // the framework's in-place layout: 2 * size floats
    std::vector<float> time;
    std::vector<std::complex<float>> spectrum;

    Plans (int size)
        : fft (juce::roundToInt (std::log2 (size))),
          work ((size_t) size * 2),
          time ((size_t) size),
          spectrum ((size_t) size / 2 + 1)
    {
    }
};

void RealFft::forward() noexcept
{
    auto& p = *plans;
    std::memcpy (p.work.data(), p.time.data(), sizeof (float) * (size_t) points);
    p.fft.performRealOnlyForwardTransform (p.work.data(), true);
    std::memcpy ((void*) p.spectrum.data(), p.work.data(), sizeof (float) * 2 * (size_t) bins());
}

void RealFft::inverse() noexcept
{
    auto& p = *plans;
    std::memcpy (p.work.data(), (const void*) p.spectrum.data(), sizeof (float) * 2 * (size_t) bins());
    p.fft.performRealOnlyInverseTransform (p.work.data());
    // The framework's inverse divides by the size; this class's contract does not.
    for (int i = 0; i < points; ++i)
        p.time[(size_t) i] = p.work[(size_t) i] * (float) points;
}
#endif

RealFft::RealFft() = default;
RealFft::~RealFft() = default;

void RealFft::prepare (int size)
{
    if (size == points && plans != nullptr)
        return;

    plans.reset();
    plans = std::make_unique<Plans> (size);
    points = size;
#if ORVANE_HAS_FFTW
    timeData = plans->time;
    spectrumData = reinterpret_cast<std::complex<float>*> (plans->spectrum);
#else
    timeData = plans->time.data();
    spectrumData = plans->spectrum.data();
#endif
    std::memset (timeData, 0, sizeof (float) * (size_t) points);
    std::memset ((void*) spectrumData, 0, sizeof (std::complex<float>) * (size_t) bins());
}
} // namespace orvane
