// SPDX-License-Identifier: GPL-3.0-or-later
#include "DirectionEnergyFeed.h"

#include <cstring>

namespace orvane
{
// Hands the newest record from one writer to its readers without blocking either, through a
// counter that publish makes odd before it copies the words and even after. A Reader keeps its
// copy only if the counter was even and still the same afterwards.
void DirectionEnergyFeed::publish (const DirectionEnergy& record) noexcept
{
    float source[kWords];
    std::memcpy (source, &record, sizeof (source));

    const auto s = sequence.load (std::memory_order_relaxed);
    sequence.store (s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    for (int i = 0; i < kWords; ++i)
        __atomic_store (&words[i], &source[i], __ATOMIC_RELAXED);
    sequence.store (s + 2, std::memory_order_release);
}

bool DirectionEnergyFeed::Reader::read (DirectionEnergy& into) noexcept
{
    const auto before = feed.sequence.load (std::memory_order_acquire);
    // Before the first publish both counts are 0, so nothing is reported as new.
    if (before == lastSequence || (before & 1u) != 0)
        return false;

    float copy[kWords];
    for (int i = 0; i < kWords; ++i)
        __atomic_load (&feed.words[i], &copy[i], __ATOMIC_RELAXED);

    // As in any sequence lock: the copy comes before the second look at the count.
    std::atomic_thread_fence (std::memory_order_acquire);
    if (feed.sequence.load (std::memory_order_relaxed) != before)
        return false;

    // `into` is written only now, so a failed read leaves it whole.
    std::memcpy (&into, copy, sizeof (copy));
    lastSequence = before;
    return true;
}
} // namespace orvane
