// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binaural/BinauralFilters.h"
#include "steered/RealFft.h"

#include <atomic>
#include <complex>
#include <memory>
#include <vector>

namespace orvane
{
/** Renders a bed to two ears: uniform-partitioned overlap-save convolution with a set of
    BinauralFilters, each ear's speakers summed in the frequency domain before one inverse
    transform. The output lags the input by latency() samples. Filters are built elsewhere and
    handed over with publish(); the audio thread takes them at the start of its next block. */
class BinauralRenderer
{
public:
    BinauralRenderer() = default;
    ~BinauralRenderer();
    BinauralRenderer (const BinauralRenderer&) = delete;
    BinauralRenderer& operator= (const BinauralRenderer&) = delete;

    /** Sizes everything for `channels` bed channels, partitions of `partitionSize` samples (a power
        of two) and filters of up to `maxPartitions` partitions; allocates, and forgets any filters. */
    void prepare (int channels, int partitionSize, int maxPartitions);

    /** Hands filters to the audio thread, from one thread other than it. False (and the filters
        dropped) if they do not fit what prepare() was given. */
    bool publish (std::unique_ptr<BinauralFilters> filters);

    /** Convolves `frames` samples of every channel into `left` and `right`. False, with the
        outputs untouched, while no filters have arrived. No allocation, lock or system call. */
    bool process (const float* const* channels, int frames, float* left, float* right) noexcept;

    /** Clears the signal held inside, keeping the filters. */
    void reset() noexcept;

    int latency() const noexcept { return points; }

    /** How many samples after a reset the output still hears the silence before it: the filters'
        length and the latency. On the audio thread; 0 while no filters have arrived. */
    int settlingFrames() const noexcept { return current != nullptr ? points * (current->partitions() + 1) : 0; }

private:
    void adoptPending() noexcept;
    void convolveBlock() noexcept;

    int numChannels = 0, points = 0, capacity = 0, head = 0, filled = 0;
    RealFft fft;
    std::vector<std::vector<float>> history; // per channel: the previous block, then the block filling
    std::vector<std::vector<std::complex<float>>> delayLine; // per channel: capacity spectra, newest at head
    std::vector<std::complex<float>> sum; // one ear's spectrum
    std::vector<float> heard[2]; // the last block's output, handed out while the next fills

    BinauralFilters* current = nullptr; // the audio thread's
    std::atomic<BinauralFilters*> pending { nullptr }, retired { nullptr };
};
} // namespace orvane
