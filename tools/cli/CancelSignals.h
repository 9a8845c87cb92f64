// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <thread>

namespace orvane::cli
{
/** Turns Ctrl-C, SIGTERM and SIGHUP into a flag the render checks between
    blocks. The handlers do not restart system calls, so a read from a pipe
    or a wait for a FIFO's other end gives up at once. A signal that was
    ignored when the program started (nohup, a background job) stays ignored,
    and SIGPIPE is ignored so that a closed pipe is a write error, not death. */
struct CancelSignals
{
    static void install();
    static const std::atomic<bool>& flag();

    /** Interrupts a system call that `thread` is blocked in, so that it sees the flag; a signal
        reaches only one thread, and the one a user sends need not be the one that waits. Call it
        again while the thread runs on: a signal that lands just before the call blocks is lost.
        Does nothing before install(). */
    static void interrupt (std::thread& thread);
};
} // namespace orvane::cli
