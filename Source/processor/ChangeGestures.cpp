// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangeGestures.h"

#include "processor/ParameterAccess.h"

#include <algorithm>

namespace orvane
{
namespace
{
// A wheel burst is one gesture; this long without a turn ends it.
constexpr int kWheelRestMs = 300;
} // namespace

ChangeGestures::ChangeGestures (juce::AudioProcessor& p) : processor (p) {}

// The timer and the pending update go first, so neither can call back while the gestures end. What
// the open action changed is not recorded.
ChangeGestures::~ChangeGestures()
{
    stopTimer();
    cancelPendingUpdate();
    endGestures (forgotten);
    endGestures (open);
}

void ChangeGestures::endGestures (const Parameters& parameters)
{
    for (auto* parameter : parameters)
        parameter->endChangeGesture();
}

// Must run before the write, as it notes the value the parameter has now. For an unknown ID it
// returns null, and `write` then writes without a gesture or a record.
juce::AudioProcessorParameter* ChangeGestures::begin (const juce::String& id)
{
    // A restore's gestures end before this action's begin, so the host never sees two begins in a row.
    endForgotten();

    auto* parameter = ParameterAccess::find (processor, id);
    if (parameter == nullptr)
        return nullptr;

    bool opens = false;
    {
        const juce::ScopedLock sl (lock);
        if (std::find (open.begin(), open.end(), parameter) == open.end())
        {
            open.push_back (parameter);
            opens = true;
        }

        const int index = parameter->getParameterIndex();
        // Only the first touch is noted: a drag from 0.2 over 0.5 to 0.7 keeps 0.2 as its start,
        // and the end is read when the action is recorded.
        if (std::none_of (touched.begin(), touched.end(),
                          [index] (const ParameterChange& c) { return c.index == index; }))
            touched.push_back ({ index, parameter->getValue(), parameter->getValue() });
    }

    if (opens)
        parameter->beginChangeGesture();
    return parameter;
}

void ChangeGestures::endForgotten()
{
    Parameters ending;
    {
        const juce::ScopedLock sl (lock);
        // Swapped out under the lock, so each gesture is ended once even if two threads come here.
        ending.swap (forgotten);
    }
    endGestures (ending);
}

bool ChangeGestures::isHeld() const
{
    const juce::ScopedLock sl (lock);
    return hold != Hold::none;
}

bool ChangeGestures::isHeldByPress() const
{
    const juce::ScopedLock sl (lock);
    return hold == Hold::press;
}

void ChangeGestures::holdForPress()
{
    const juce::ScopedLock sl (lock);
    hold = Hold::press;
}

void ChangeGestures::holdForWheel()
{
    {
        const juce::ScopedLock sl (lock);
        if (hold == Hold::press)
            return;
        hold = Hold::wheel;
    }
    // Starts the count again at each turn: turns at 0, 200 and 400 ms end the action at about 700
    // ms.
    startTimer (kWheelRestMs);
}

void ChangeGestures::releaseAndRecord()
{
    stopTimer();
    {
        const juce::ScopedLock sl (lock);
        // A restore that arrives from now on no longer finds a hold.
        hold = Hold::none;
    }
    recordKeepingHold();
}

void ChangeGestures::recordKeepingHold()
{
    Parameters ending;
    std::vector<ParameterChange> changes;
    {
        const juce::ScopedLock sl (lock);
        // Takes the whole action at once; a write after this opens new gestures and notes new
        // starting values.
        ending.swap (open);
        ending.insert (ending.end(), forgotten.begin(), forgotten.end());
        forgotten.clear();
        changes.swap (touched);
    }
    endGestures (ending);

    const auto& parameters = processor.getParameters();
    for (auto& change : changes)
        change.after = parameters[change.index]->getValue();

    // A parameter back at its starting value is no change: from 0.5 to 0.8 and back leaves nothing
    // to undo.
    changes.erase (
        std::remove_if (changes.begin(), changes.end(), [] (const ParameterChange& c) { return c.before == c.after; }),
        changes.end());

    if (!changes.empty() && onActionEnded)
        onActionEnded (std::move (changes));
}

void ChangeGestures::forgetKeepingHold()
{
    {
        const juce::ScopedLock sl (lock);
        forgotten.insert (forgotten.end(), open.begin(), open.end());
        open.clear();
        // Without this, the next record would compare the restored values with those from before
        // the restore and make a step of the difference.
        touched.clear();
        if (forgotten.empty())
            return;
    }

    // The framework's VST3 wrapper passes a gesture's end to the host only from the message
    // thread, and drops it while it restores a state: there the end waits for the next message.
    const bool endsReachTheHost = juce::MessageManager::existsAndIsCurrentThread() &&
                                  processor.wrapperType != juce::AudioProcessor::wrapperType_VST3;
    if (endsReachTheHost)
        endForgotten();
    else
        triggerAsyncUpdate();
}

void ChangeGestures::handleAsyncUpdate()
{
    endForgotten();
}

void ChangeGestures::timerCallback()
{
    // The timer would otherwise repeat. A press may have taken over since the wheel last turned,
    // and its action must stay open.
    stopTimer();
    if (!isHeldByPress())
        releaseAndRecord();
}
} // namespace orvane
