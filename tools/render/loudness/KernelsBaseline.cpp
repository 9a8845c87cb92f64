// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kernels.h"

namespace orvane::loudness
{
namespace
{
namespace code
{
typedef float Floats __attribute__ ((vector_size (16)));
constexpr const char* kSetName = "baseline";
#include "KernelSource.inl"
} // namespace code
} // namespace

const Kernels& Kernels::baseline()
{
    return code::kTable;
}
} // namespace orvane::loudness
