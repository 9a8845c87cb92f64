// SPDX-License-Identifier: GPL-3.0-or-later
#include "LatencyFollower.h"

namespace orvane
{
LatencyFollower::LatencyFollower (juce::AudioProcessor& p, juce::AudioProcessorParameter& m, const UpmixPaths& u)
    : processor (p), mode (m), paths (u)
{
    mode.addListener (this);
    startTimer (kPollMs);
}

LatencyFollower::~LatencyFollower()
{
    stopTimer();
    // The parameter would otherwise keep a pointer to a destroyed listener.
    mode.removeListener (this);
}

void LatencyFollower::follow()
{
    // The timer and an owner's call on another thread can meet here; the lock keeps each latency
    // paired with its path, so the two cannot end up disagreeing.
    const std::scoped_lock lock (telling);
    // The value is normalised, and exactly 0.5 still picks Matrix.
    const auto wanted = mode.getValue() > 0.5f ? UpmixPaths::Path::Spectral : UpmixPaths::Path::Matrix;
    processor.setLatencySamples (paths.latencyOf (wanted));
    told.store (wanted, std::memory_order_release);
}

void LatencyFollower::timerCallback()
{
    follow();
}

void LatencyFollower::parameterValueChanged (int, float)
{
    // A host's change on the audio thread waits for the timer.
    if (juce::MessageManager::existsAndIsCurrentThread())
        follow();
}
} // namespace orvane
