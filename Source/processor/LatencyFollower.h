// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UpmixPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>

namespace orvane
{
/** Tells the host the latency of the upmix path that the mode parameter asks for, and then
    the audio thread which path that is: the audio switches only once the host knows its new
    delay. The host is never told from the audio thread, where telling it posts a message
    under a lock: it is told at once when the parameter moves on the message thread, when the
    owner calls follow() (after preparing or a restore), and by a timer for a change made on
    any other thread, the audio thread among them. */
class LatencyFollower
    : private juce::Timer
    , private juce::AudioProcessorParameter::Listener
{
public:
    LatencyFollower (juce::AudioProcessor& processor, juce::AudioProcessorParameter& mode, const UpmixPaths& paths);
    ~LatencyFollower() override;

    /** Tells the host the latency of the path the parameter asks for. Any thread but the audio thread. */
    void follow();

    /** The path whose latency the host was last told: the one to play. */
    UpmixPaths::Path toldPath() const noexcept { return told.load (std::memory_order_acquire); }

private:
    void timerCallback() override;
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    juce::AudioProcessorParameter& mode;
    const UpmixPaths& paths;
    std::mutex telling;
    std::atomic<UpmixPaths::Path> told { UpmixPaths::Path::Matrix };

    // Late enough to cost nothing, soon enough that a host's change plays within a few blocks.
    static constexpr int kPollMs = 30;
};
} // namespace orvane
