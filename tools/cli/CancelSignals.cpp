// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CancelSignals.h"

#include <csignal>
#include <initializer_list>

namespace orvane::cli
{
namespace
{
std::atomic<bool> cancelled { false };

// C linkage, as a signal handler wants; static, so that the name stays in this file.
extern "C"
{
    static void onCancelSignal (int)
    {
        cancelled.store (true);
    }
}
} // namespace

void CancelSignals::install()
{
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        struct sigaction previous
        {
        };
        if (::sigaction (signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;

        struct sigaction action
        {
        };
        action.sa_handler = onCancelSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART
        ::sigaction (signal, &action, nullptr);
    }

    std::signal (SIGPIPE, SIG_IGN);
}

const std::atomic<bool>& CancelSignals::flag()
{
    return cancelled;
}
} // namespace orvane::cli
