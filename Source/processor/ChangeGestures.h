// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace orvane
{
/** Brackets the user's parameter writes in host change gestures, one per
    parameter for as long as the action that writes it lasts, so that hosts
    can record touch and latch automation. Presets and state restores write
    outside any gesture and close the open ones first. */
class ChangeGestures : private juce::Timer
{
public:
    explicit ChangeGestures (juce::AudioProcessor&);
    ~ChangeGestures() override;

    /** Runs `write`, which writes parameter `id`, inside a gesture on it: the
        one the current action holds open, or else one of its own. */
    template <typename Write>
    void write (const juce::String& id, Write&& writeValue)
    {
        auto* parameter = begin (id);
        writeValue();
        if (parameter != nullptr && !isHeld())
            end (*parameter);
    }

    /** A press begins: gestures stay open until `release`. */
    void holdUntilRelease();

    /** The wheel turned: gestures stay open until it has rested for a moment,
        unless a press holds them. */
    void holdWhileWheeling();

    /** The action is over: closes every open gesture. */
    void release();

    /** Closes every open gesture; an action still under way opens new ones as it writes. */
    void endAll();

private:
    enum class Hold
    {
        none,
        press,
        wheel
    };

    juce::AudioProcessorParameter* begin (const juce::String& id);
    void end (juce::AudioProcessorParameter&);
    bool isHeld() const;
    bool isHeldByPress() const;
    void timerCallback() override;

    juce::AudioProcessor& processor;
    juce::CriticalSection lock; // a host may restore the state off the message thread
    std::vector<juce::AudioProcessorParameter*> open;
    Hold hold = Hold::none;

    JUCE_DECLARE_NON_COPYABLE (ChangeGestures)
};
} // namespace orvane
