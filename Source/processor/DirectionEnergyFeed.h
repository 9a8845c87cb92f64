// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "steered/DirectionEnergy.h"

#include <atomic>
#include <cstdint>

namespace orvane
{
/** The spectral view's feed from the audio thread to the editor: the latest frame's
    DirectionEnergy behind a sequence lock. One writer never waits; a reader that meets
    a write under way keeps what it had and tries again at its next tick. */
class DirectionEnergyFeed
{
public:
    /** Audio thread: replaces the record. */
    void publish (const DirectionEnergy&) noexcept;

    /** The editor's side: copies the record if a newer one than the last it copied is there. */
    class Reader
    {
    public:
        explicit Reader (const DirectionEnergyFeed& f) noexcept : feed (f) {}

        /** True if `into` now holds a record it did not hold before. */
        bool read (DirectionEnergy& into) noexcept;

    private:
        const DirectionEnergyFeed& feed;
        std::uint32_t lastSequence = 0;
    };

private:
    static constexpr int kWords = (int) (sizeof (DirectionEnergy) / sizeof (float));
    static_assert (sizeof (DirectionEnergy) % sizeof (float) == 0);

    // Odd while a write is under way; every word a relaxed atomic, so a torn copy is no data race.
    std::atomic<std::uint32_t> sequence { 0 };
    float words[kWords] {};
};
} // namespace orvane
