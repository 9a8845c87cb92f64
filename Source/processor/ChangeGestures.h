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

/** Brackets the user's parameter writes in host change gestures, so that hosts
    can record touch and latch automation, and turns each user action into one
    undo step.

    An action begins with the first write after the previous one ended. A press
    (`holdForPress`) or a wheel burst (`holdForWheel`) holds it open, with one
    gesture per parameter it writes; a write that nothing holds is an action of
    its own. It ends in one of three ways, named after what they keep and what
    they record:
    - `releaseAndRecord`: the press or the wheel is over; the action is one step.
    - `recordKeepingHold`: an undo, a redo, an A/B switch or a preset comes in
      the middle; what the action has changed so far is one step, and a press
      still down goes on as a new action.
    - `forgetKeepingHold`: a host restore replaced what the action changed, so
      nothing is recorded; a press still down goes on as a new action.
    Every gesture the host saw begin is ended, on the message thread, where the
    framework's wrappers pass it on, and never under this class's lock. Under
    the VST3 wrapper, which drops ends while it restores, a restore's ends wait
    until the restore is over. */
class ChangeGestures
    : private juce::Timer
    , private juce::AsyncUpdater
{
public:
    explicit ChangeGestures (juce::AudioProcessor&);
    ~ChangeGestures() override;

    /** Called on the message thread when an action ends, with every parameter it moved. */
    std::function<void (std::vector<ParameterChange>)> onActionEnded;

    /** Runs `write`, which writes parameter `id`, inside a gesture on it: the
        one the current action holds open, or else one of its own. Message thread. */
    template <typename Write>
    void write (const juce::String& id, Write&& writeValue)
    {
        auto* parameter = begin (id);
        writeValue();
        if (parameter != nullptr && !isHeld())
            recordKeepingHold();
    }

    /** Makes the writes in its scope one action, unless an action under way already holds them. */
    class ScopedAction
    {
    public:
        explicit ScopedAction (ChangeGestures& g) : gestures (g), owns (!g.isHeld())
        {
            if (owns)
                gestures.holdForPress();
        }

        ~ScopedAction()
        {
            if (owns)
                gestures.releaseAndRecord();
        }

    private:
        ChangeGestures& gestures;
        const bool owns;

        JUCE_DECLARE_NON_COPYABLE (ScopedAction)
    };

    /** A press begins: the action stays open until `releaseAndRecord`. */
    void holdForPress();

    /** The wheel turned: the action stays open until the wheel has rested for a moment, unless a press holds it. */
    void holdForWheel();

    /** The press or the wheel is over: the action ends as one step. */
    void releaseAndRecord();

    /** The action so far ends as one step; a hold stays, and later writes start a new action. */
    void recordKeepingHold();

    /** The action so far ends unrecorded; a hold stays, and later writes start a new action. Any thread. */
    void forgetKeepingHold();

private:
    enum class Hold
    {
        none,
        press,
        wheel
    };

    using Parameters = std::vector<juce::AudioProcessorParameter*>;

    juce::AudioProcessorParameter* begin (const juce::String& id);
    void endForgotten();
    static void endGestures (const Parameters&);
    bool isHeld() const;
    bool isHeldByPress() const;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    juce::CriticalSection lock; // a host may restore the state off the message thread
    Parameters open; // gestures the host saw begin, of the action under way
    Parameters forgotten; // gestures of a forgotten action, still to end on the message thread
    std::vector<ParameterChange> touched; // by the action under way; `after` is read when it ends
    Hold hold = Hold::none;

    JUCE_DECLARE_NON_COPYABLE (ChangeGestures)
};
} // namespace orvane
