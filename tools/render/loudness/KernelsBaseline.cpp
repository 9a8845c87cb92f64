// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kernels.h"

namespace orvane::loudness
{
namespace
{
namespace code
{
typedef float Floats __attribute__ ((vector_size (16)));
#include "KernelSource.inl"
} // namespace code
} // namespace

const Kernels& Kernels::baseline()
{
    static const Kernels kernels { code::kWeight, code::mix, code::sumOfProducts, code::chunkPeaks, code::interpolatedPeak4x, code::interpolatedPeak2x, "baseline" };
    return kernels;
}
} // namespace orvane::loudness
