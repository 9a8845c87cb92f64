// SPDX-License-Identifier: GPL-3.0-or-later
#include "Kernels.h"

namespace orvane::loudness
{
const Kernels* Kernels::avx2()
{
#if ORVANE_LOUDNESS_AVX2
    // Initialised here as well, in case this runs before the compiler's own start-up code.
    static const bool supported =
        (__builtin_cpu_init(), __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"));
    return supported ? &avx2Table() : nullptr;
#else
    return nullptr;
#endif
}

const Kernels& Kernels::best()
{
    static const Kernels& chosen = avx2() != nullptr ? *avx2() : baseline();
    return chosen;
}
} // namespace orvane::loudness
