// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CancelSignals.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>

namespace orvane::cli
{
namespace
{
std::atomic<bool> cancelled { false };
std::atomic<bool> installed { false };

// Sent to a worker thread only to break its wait; its handler does nothing.
const int kInterruptSignal = SIGUSR1;

// C linkage, as a signal handler wants; static, so that the name stays in this file.
extern "C"
{
    static void onCancelSignal (int)
    {
        cancelled.store (true);
    }

    static void onInterruptSignal (int) {}
}

void handleWithoutRestart (int signal, void (*handler) (int))
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART
    ::sigaction (signal, &action, nullptr);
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

        handleWithoutRestart (signal, onCancelSignal);
    }

    handleWithoutRestart (kInterruptSignal, onInterruptSignal);
    std::signal (SIGPIPE, SIG_IGN);
    installed = true;
}

void CancelSignals::interrupt (std::thread& thread)
{
    if (installed.load() && thread.joinable())
        ::pthread_kill (thread.native_handle(), kInterruptSignal);
}

const std::atomic<bool>& CancelSignals::flag()
{
    return cancelled;
}
} // namespace orvane::cli
