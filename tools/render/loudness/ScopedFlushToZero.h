// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__SSE2__) || defined(__x86_64__)
    #include <xmmintrin.h>
#endif

namespace orvane::loudness
{
/** Denormals flushed to zero while it lives: a filter decaying into silence would otherwise
    crawl through them. */
class ScopedFlushToZero
{
public:
#if defined(__SSE2__) || defined(__x86_64__)
    ScopedFlushToZero() : saved (_mm_getcsr()) { _mm_setcsr (saved | kFlushToZero | kDenormalsAreZero); }
    ~ScopedFlushToZero() { _mm_setcsr (saved); }

private:
    static constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    unsigned saved;
#elif defined(__aarch64__)
    ScopedFlushToZero()
    {
        asm volatile ("mrs %0, fpcr" : "=r"(saved));
        asm volatile ("msr fpcr, %0" : : "r"(saved | kFlushToZero));
    }
    ~ScopedFlushToZero() { asm volatile ("msr fpcr, %0" : : "r"(saved)); }

private:
    static constexpr unsigned long kFlushToZero = 1ul << 24;
    unsigned long saved;
#endif

public:
    ScopedFlushToZero (const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator= (const ScopedFlushToZero&) = delete;
};
} // namespace orvane::loudness
