// SPDX-License-Identifier: GPL-3.0-or-later
#include "binaural/BinauralRenderer.h"

#include <algorithm>
#include <cstring>

namespace orvane
{
// Convolves a bed down to two ears block by block, and swaps filter sets without freeing memory on
// the audio thread. Samples gather in the second half of each channel's history while the previous
// result is handed out; a full block triggers one convolution over the stored spectra. New filters
// wait in one atomic pointer, and replaced ones are parked in another until the publishing thread,
// prepare() or the destructor deletes them. The destructor and prepare() touch the audio thread's
// own pointer, so neither may overlap process().
BinauralRenderer::~BinauralRenderer()
{
    delete current;
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);
}

void BinauralRenderer::prepare (int channels, int partitionSize, int maxPartitions)
{
    delete current;
    current = nullptr;
    delete pending.exchange (nullptr);
    delete retired.exchange (nullptr);

    numChannels = channels;
    points = partitionSize;
    // At least one slot, because the ring index is taken modulo this value.
    capacity = std::max (1, maxPartitions);
    fft.prepare (2 * points);
    history.assign ((size_t) channels, std::vector<float> ((size_t) points * 2));
    delayLine.assign ((size_t) channels, std::vector<std::complex<float>> ((size_t) capacity * (size_t) (points + 1)));
    sum.assign ((size_t) points + 1, {});
    for (auto& ear : heard)
        ear.assign ((size_t) points, 0.0f);
    // The buffers are already zero after their assignment; this call also puts the ring and the
    // fill position back to the start.
    reset();
}

bool BinauralRenderer::publish (std::unique_ptr<BinauralFilters> filters)
{
    // The audio thread parks the filters it replaced here; they are freed on this side.
    delete retired.exchange (nullptr);
    // More partitions than the delay line has slots would make the ring index wrap onto newer
    // blocks, and another partition size would misalign every bin.
    if (filters == nullptr || filters->channels() != numChannels || filters->partitionSize() != points ||
        filters->partitions() > capacity)
        return false;
    // What comes back is a set the audio thread never took, or null, so the latest publication
    // wins and the unused one is freed here.
    delete pending.exchange (filters.release());
    return true;
}

void BinauralRenderer::reset() noexcept
{
    for (auto& h : history)
        std::fill (h.begin(), h.end(), 0.0f);
    for (auto& line : delayLine)
        std::fill (line.begin(), line.end(), std::complex<float>());
    for (auto& ear : heard)
        std::fill (ear.begin(), ear.end(), 0.0f);
    head = filled = 0;
}

void BinauralRenderer::adoptPending() noexcept
{
    // Only while the last swap's leftovers have been collected, so nothing is ever freed here.
    if (retired.load (std::memory_order_acquire) != nullptr)
        return;
    if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
    {
        // The check above found this slot empty and only the audio thread fills it, so no parked
        // set is overwritten. On the first swap the parked pointer is simply null.
        retired.store (current, std::memory_order_release);
        current = next;
    }
}

bool BinauralRenderer::process (const float* const* channels, int frames, float* left, float* right) noexcept
{
    adoptPending();
    if (current == nullptr)
        return false;

    for (int done = 0; done < frames;)
    {
        // Stops at the block boundary, so callers may pass any length. With 256 points and 200
        // already filled, 100 frames are taken as 56, a convolution, then 44 of the next block.
        const int take = std::min (frames - done, points - filled);
        for (int c = 0; c < numChannels; ++c)
            std::memcpy (history[(size_t) c].data() + points + filled, channels[c] + done,
                         sizeof (float) * (size_t) take);
        std::memcpy (left + done, heard[0].data() + filled, sizeof (float) * (size_t) take);
        std::memcpy (right + done, heard[1].data() + filled, sizeof (float) * (size_t) take);
        filled += take;
        done += take;
        if (filled == points)
        {
            convolveBlock();
            filled = 0;
        }
    }
    return true;
}

void BinauralRenderer::convolveBlock() noexcept
{
    const auto& filters = *current;
    const int bins = points + 1;
    // Advances before the new spectra are stored, so head marks the newest block throughout the
    // sums below.
    head = (head + 1) % capacity;

    for (int c = 0; c < numChannels; ++c)
    {
        // A channel without a direction has no slot in the filter spectra, so it must skip both
        // the transform and the products.
        if (filters.direction (c) < 0)
            continue;
        auto& h = history[(size_t) c];
        std::memcpy (fft.time(), h.data(), sizeof (float) * (size_t) points * 2);
        fft.forward();
        std::memcpy ((void*) (delayLine[(size_t) c].data() + (size_t) head * (size_t) bins), fft.spectrum(),
                     sizeof (std::complex<float>) * (size_t) bins);
    }

    for (int ear = 0; ear < 2; ++ear)
    {
        std::fill (sum.begin(), sum.end(), std::complex<float>());
        auto* acc = reinterpret_cast<float*> (sum.data());
        for (int c = 0; c < numChannels; ++c)
        {
            if (filters.direction (c) < 0)
                continue;
            for (int p = 0; p < filters.partitions(); ++p)
            {
                // Partition p meets the input from p blocks ago. With a capacity of 4 and head at
                // 1, p = 3 reads (1 - 3 + 4) % 4 = 2. Adding the capacity keeps the index from
                // going negative.
                const int slot = (head - p + capacity) % capacity;
                const auto* x =
                    reinterpret_cast<const float*> (delayLine[(size_t) c].data() + (size_t) slot * (size_t) bins);
                const auto* f = reinterpret_cast<const float*> (filters.spectrum (c, ear, p));
                // Written out: std::complex's operator* guards infinities and does not vectorise.
                for (int b = 0; b < 2 * bins; b += 2)
                {
                    acc[b] += x[b] * f[b] - x[b + 1] * f[b + 1];
                    acc[b + 1] += x[b] * f[b + 1] + x[b + 1] * f[b];
                }
            }
        }
        std::memcpy ((void*) fft.spectrum(), sum.data(), sizeof (std::complex<float>) * (size_t) bins);
        fft.inverse();

        // Overlap-save keeps the second half, the one no circular wrap reached.
        auto& out = heard[ear];
        std::memcpy (out.data(), fft.time() + points, sizeof (float) * (size_t) points);
        for (int c = 0; c < numChannels; ++c)
            if (const float gain = filters.lfeGain (c); gain != 0.0f)
            {
                // Reads the block just completed, the same one the newest spectra end with, so the
                // plain gain path stays in time with the convolved speakers.
                const float* lfe = history[(size_t) c].data() + points;
                for (int i = 0; i < points; ++i)
                    out[(size_t) i] += gain * lfe[i];
            }
    }

    // The block just used becomes the previous one for the next transform. This waits until both
    // ears are done.
    for (auto& h : history)
        std::memcpy (h.data(), h.data() + points, sizeof (float) * (size_t) points);
}
} // namespace orvane
