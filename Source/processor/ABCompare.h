// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/EditHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

namespace orvane
{
/** Two complete sets of settings to compare, A and B: the parameters hold the
    live one while the other waits here. Switching and copying are undo steps.
    Both travel in the saved state, set A as the state's parameters, which is
    what older builds read, and set B in an element of its own. */
class ABCompare
{
public:
    enum class Set
    {
        a,
        b
    };

    ABCompare (juce::AudioProcessor&, EditHistory&);

    Set live() const;
    static juce::String nameOf (Set);
    static Set other (Set s) noexcept { return s == Set::a ? Set::b : Set::a; }

    /** What switching and copying are called now, e.g. "Switch to B" and "Copy A to B". */
    juce::String switchName() const;
    juce::String copyName() const;

    /** Loads the waiting set and keeps the live one waiting, inside change gestures, as one undo step. */
    void switchSets();

    /** Makes the waiting set equal the live one, as one undo step. */
    void copyLiveToWaiting();

    /** Adds set B to a state's XML, whose parameters hold the live set, and leaves set A in its parameters. */
    void writeInto (juce::XmlElement& state) const;

    /** Takes both sets from a state: `install` receives the state with the live set in its parameters.
        A state with one set (from an older build, or a preset) has it as both. */
    void restore (juce::XmlElement& state, const std::function<void (juce::XmlElement&)>& install);

    /** Leaves only the live set in a state's XML, in its parameters. */
    static void keepLiveSet (juce::XmlElement& state, juce::AudioProcessor&);

private:
    using Values = std::vector<float>; // normalised, in the order of the processor's parameters

    struct Separated
    {
        Set live = Set::a;
        std::optional<Values> waiting;
    };

    class Switch;
    class Copy;

    static Separated separate (juce::XmlElement& state, juce::AudioProcessor&);
    static juce::XmlElement* elementOf (const juce::XmlElement& set, const juce::String& id);
    static Values valuesIn (const juce::XmlElement&, juce::AudioProcessor&);
    static void writeValues (juce::XmlElement&, const Values&, juce::AudioProcessor&);
    void swap();
    void setWaiting (Values);
    Values waitingValues() const;

    juce::AudioProcessor& processor;
    EditHistory& history;
    juce::CriticalSection lock; // a host saves and restores off the message thread
    Set liveSet = Set::a;
    Values waiting;

    JUCE_DECLARE_NON_COPYABLE (ABCompare)
};
} // namespace orvane
