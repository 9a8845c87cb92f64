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

ChangeGestures::~ChangeGestures()
{
    // The timer goes first so that no wheel callback is still due while the gestures close.
    // `abandon` rather than `endAll` closes them, so `onActionEnded` is not called during
    // destruction.
    stopTimer();
    abandon();
}

juce::AudioProcessorParameter* ChangeGestures::begin (const juce::String& id)
{
    auto* parameter = ParameterAccess::find (processor, id);
    if (parameter == nullptr)
        return nullptr;

    const juce::ScopedLock sl (lock);
    // A parameter written many times in one action gets a single begin, matched by the single end
    // in `closeAll`.
    if (std::find (open.begin(), open.end(), parameter) == open.end())
    {
        open.push_back (parameter);
        parameter->beginChangeGesture();
    }

    const int index = parameter->getParameterIndex();
    // `write` calls this before the new value goes in, so `before` is the value at the action's
    // first write. Moves from 0.2 to 0.5 and on to 0.7 end as one change, 0.2 to 0.7.
    if (std::none_of (touched.begin(), touched.end(), [index] (const ParameterChange& c) { return c.index == index; }))
        touched.push_back ({ index, parameter->getValue(), parameter->getValue() });

    return parameter;
}

void ChangeGestures::closeAll()
{
    const juce::ScopedLock sl (lock);
    for (auto* parameter : open)
        parameter->endChangeGesture();
    open.clear();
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

void ChangeGestures::holdUntilRelease()
{
    const juce::ScopedLock sl (lock);
    hold = Hold::press;
}

void ChangeGestures::holdWhileWheeling()
{
    if (isHeldByPress())
        return;

    {
        const juce::ScopedLock sl (lock);
        hold = Hold::wheel;
    }
    // Starting a running timer restarts its countdown, so each turn of the wheel pushes the end
    // back by the full rest time.
    startTimer (kWheelRestMs);
}

void ChangeGestures::release()
{
    stopTimer();
    {
        const juce::ScopedLock sl (lock);
        hold = Hold::none;
    }
    endAll();
}

void ChangeGestures::endAll()
{
    std::vector<ParameterChange> changes;
    {
        const juce::ScopedLock sl (lock);
        closeAll();
        // The list is taken under the lock, but `onActionEnded` runs after the lock is let go, so
        // the listener's work does not hold up a thread waiting in `abandon`.
        changes.swap (touched);
    }

    const auto& parameters = processor.getParameters();
    for (auto& change : changes)
        change.after = parameters[change.index]->getValue();

    // A parameter that came back to its starting value is no change; if none is left, nothing is
    // reported.
    changes.erase (
        std::remove_if (changes.begin(), changes.end(), [] (const ParameterChange& c) { return c.before == c.after; }),
        changes.end());

    if (!changes.empty() && onActionEnded)
        onActionEnded (std::move (changes));
}

void ChangeGestures::abandon()
{
    const juce::ScopedLock sl (lock);
    // `hold` stays as it is: if a press is still down, its next write opens a fresh gesture and
    // takes a new `before` from the restored state.
    closeAll();
    touched.clear();
}

void ChangeGestures::timerCallback()
{
    stopTimer();
    // `holdUntilRelease` leaves a wheel timer running, so a press that follows a wheel burst can
    // still be down when it fires. The press then keeps its gestures until its own `release`.
    if (!isHeldByPress())
        release();
}
} // namespace orvane
