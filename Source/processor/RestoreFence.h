// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace orvane
{
/** Keeps an edit that writes parameter after parameter (an A/B switch, an
    undo, a redo) from landing across a host's restore, which may come on
    another thread: a restore waits for the one write under way, and every
    later write of an edit it interrupted is dropped, so the restored state is
    what stays. */
class RestoreFence
{
public:
    using Ticket = std::uint32_t;

    /** Taken when an edit begins, after any restore under way; its writes hold while no restore came since. */
    Ticket ticket() const
    {
        const juce::ScopedLock sl (lock);
        return restores;
    }

    /** Runs `write` unless a restore came since `ticket`; false if one did. */
    template <typename Write>
    bool writeUnlessRestored (Ticket ticket, Write&& write)
    {
        const juce::ScopedLock sl (lock);
        if (restores != ticket)
            return false;
        write();
        return true;
    }

    /** Runs `install`, the restore, between two writes of any edit under way. */
    template <typename Install>
    void restore (Install&& install)
    {
        const juce::ScopedLock sl (lock);
        ++restores;
        install();
    }

private:
    juce::CriticalSection lock;
    Ticket restores = 0;
};
} // namespace orvane
