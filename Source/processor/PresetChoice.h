// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace orvane
{
/** The preset the live settings came from: what the preset bar shows and what
    a pair's reset returns to. A preset load sets it, undo, redo and the A/B
    switch carry it with the values they bring back, and a host restore leaves
    it to be matched to the restored values. Any thread. */
class PresetChoice
{
public:
    struct Choice
    {
        juce::String name; // empty: none
        bool factory = false;
        bool toMatch = false; // restored: whichever factory preset the values match

        bool operator== (const Choice& o) const
        {
            return name == o.name && factory == o.factory && toMatch == o.toMatch;
        }
        bool operator!= (const Choice& o) const { return !(*this == o); }

        static Choice matchAgain() { return { {}, false, true }; }
    };

    Choice get() const
    {
        const juce::ScopedLock sl (lock);
        return choice;
    }

    void set (Choice c)
    {
        const juce::ScopedLock sl (lock);
        if (c != choice)
        {
            choice = std::move (c);
            ++changes;
        }
    }

    /** Settles a choice left to be matched with what `match` finds; a choice made meanwhile stays. */
    template <typename Match>
    void settleMatch (Match&& match)
    {
        const juce::ScopedLock sl (lock);
        if (choice.toMatch)
        {
            choice = match();
            ++changes;
        }
    }

    /** Counts the changes, so that a display can tell when to show the choice again. */
    std::uint32_t changeCount() const
    {
        const juce::ScopedLock sl (lock);
        return changes;
    }

private:
    juce::CriticalSection lock;
    Choice choice = Choice::matchAgain();
    std::uint32_t changes = 0;
};
} // namespace orvane
