// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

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
};
} // namespace orvane::cli
