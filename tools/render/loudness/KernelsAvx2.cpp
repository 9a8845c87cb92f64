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
constexpr const char* kSetName = "avx2";
#include "KernelSource.inl"
} // namespace code
} // namespace

const Kernels& Kernels::avx2Table()
{
    return code::kTable;
}
} // namespace orvane::loudness
