// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace orvane
{
/** One parameter an action moved: its normalised values before and after. */
struct ParameterChange
{
    int index; // in the processor's getParameters()
    float before, after;
};

/** Brackets the user's parameter writes in host change gestures, one per
    parameter for as long as the action that writes it lasts, so that hosts
    can record touch and latch automation. When an action ends it reports
    what the action changed, which makes one undo step. Presets and state
    restores write outside any gesture and close the open ones first. */
class ChangeGestures : private juce::Timer
{
public:
    explicit ChangeGestures (juce::AudioProcessor&);
    ~ChangeGestures() override;

    /** Called on the message thread when an action ends, with every parameter it moved. */
    std::function<void (std::vector<ParameterChange>)> onActionEnded;

    /** Runs `write`, which writes parameter `id`, inside a gesture on it: the
        one the current action holds open, or else one of its own. */
    template <typename Write>
    void write (const juce::String& id, Write&& writeValue)
    {
        auto* parameter = begin (id);
        writeValue();
        if (parameter != nullptr && !isHeld())
            endAll();
    }

    /** Makes the writes in its scope one action, unless an action under way already holds them. */
    class ScopedAction
    {
    public:
        explicit ScopedAction (ChangeGestures& g) : gestures (g), owns (!g.isHeld())
        {
            if (owns)
                gestures.holdUntilRelease();
        }

        ~ScopedAction()
        {
            if (owns)
                gestures.release();
        }

    private:
        ChangeGestures& gestures;
        const bool owns;

        JUCE_DECLARE_NON_COPYABLE (ScopedAction)
    };

    /** A press begins: gestures stay open until `release`. */
    void holdUntilRelease();

    /** The wheel turned: gestures stay open until it has rested for a moment,
        unless a press holds them. */
    void holdWhileWheeling();

    /** The action is over: closes every open gesture. */
    void release();

    /** Closes every open gesture and ends the action; one still under way starts a new one as it writes. */
    void endAll();

    /** Closes every open gesture and forgets the action, for a state restore that replaces what it changed.
        Any thread. */
    void abandon();

private:
    enum class Hold
    {
        none,
        press,
        wheel
    };

    juce::AudioProcessorParameter* begin (const juce::String& id);
    void closeAll();
    bool isHeld() const;
    bool isHeldByPress() const;
    void timerCallback() override;

    juce::AudioProcessor& processor;
    juce::CriticalSection lock; // a host may restore the state off the message thread
    std::vector<juce::AudioProcessorParameter*> open;
    std::vector<ParameterChange> touched; // by the action under way; `after` is read when it ends
    Hold hold = Hold::none;

    JUCE_DECLARE_NON_COPYABLE (ChangeGestures)
};
} // namespace orvane
