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
    stopTimer();
    endAll();
}

juce::AudioProcessorParameter* ChangeGestures::begin (const juce::String& id)
{
    auto* parameter = ParameterAccess::find (processor, id);
    if (parameter == nullptr)
        return nullptr;

    const juce::ScopedLock sl (lock);
    if (std::find (open.begin(), open.end(), parameter) == open.end())
    {
        open.push_back (parameter);
        parameter->beginChangeGesture();
    }
    return parameter;
}

void ChangeGestures::end (juce::AudioProcessorParameter& parameter)
{
    const juce::ScopedLock sl (lock);
    const auto it = std::find (open.begin(), open.end(), &parameter);
    if (it == open.end())
        return;

    open.erase (it);
    parameter.endChangeGesture();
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
    const juce::ScopedLock sl (lock);
    while (!open.empty())
        end (*open.back());
}

void ChangeGestures::timerCallback()
{
    stopTimer();
    if (!isHeldByPress())
        release();
}
} // namespace orvane
