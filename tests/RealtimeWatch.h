// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace orvane::testing
{
/** Runs work on a thread of its own under a seccomp filter that traps and counts every system
    call it makes (and then makes it), and counts every pthread mutex it locks: what real-time
    code never does.
    This binary's pthread_mutex_lock reports to it. Linux on x86-64 only, and not under
    AddressSanitizer, whose runtime makes calls of its own. */
struct RealtimeWatch
{
    struct Report
    {
        bool supported = false;
        int systemCalls = 0;
        long firstSystemCall = -1; // its number, for the message
        int locks = 0;
    };

    static Report run (const std::function<void()>& work);
};
} // namespace orvane::testing
