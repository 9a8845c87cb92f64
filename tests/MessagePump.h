// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its message loop. The plug-in is built without
// modal loops, so this is the only way a test can let posted messages run.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Lets the message loop run for about `milliseconds`: posted calls, timers and window events. */
inline void pumpMessages (int milliseconds)
{
    constexpr int kMostPendingMessages = 1000;

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    // On a loaded machine the time can pass before the loop has run at all; what was posted
    // by then runs now.
    for (int i = 0; i < kMostPendingMessages && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        ;
}

/** Lets the message loop run until `done` holds, for at most `milliseconds`; whether it holds. */
template <typename Done>
bool pumpUntil (Done&& done, int milliseconds = 5000)
{
    constexpr int kStepMs = 10;
    for (int waited = 0; !done(); waited += kStepMs)
    {
        if (waited >= milliseconds)
            return false;
        pumpMessages (kStepMs);
    }
    return true;
}
