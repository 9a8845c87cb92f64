// SPDX-License-Identifier: GPL-3.0-or-later
// Built with -mavx2 -mfma on x86-64 only: nothing here runs before Kernels::avx2() has seen that
// the processor has both.
#include "Kernels.h"

namespace orvane::loudness
{
namespace
{
namespace code
{
typedef float Floats __attribute__ ((vector_size (32)));
#include "KernelSource.inl"
} // namespace code
} // namespace

const Kernels& Kernels::avx2Table()
{
    static const Kernels kernels { code::kWeight, code::mix, code::sumOfProducts, code::chunkPeaks, code::interpolatedPeak4x, code::interpolatedPeak2x, "avx2" };
    return kernels;
}
} // namespace orvane::loudness
