// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/EditHistory.h"
#include "processor/PresetChoice.h"
#include "processor/RestoreFence.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane
{
/** Two complete sets of settings to compare, A and B, each with the preset it
    came from: the parameters hold the live one while the other waits here.
    Switching and copying are undo steps. Both travel in the saved state, set A
    as the state's parameters, which is what older builds read, and set B in an
    element of its own that also holds a fingerprint of set A: a build that
    knows nothing of set B keeps the element as it found it, and the
    fingerprint tells when such a build has since changed the parameters.

    A host may save or restore on a thread of its own while the message thread
    switches: a save sees the sets as they were before the switch, and a
    restore wins over a switch under way. */
class ABCompare
{
public:
    enum class Set
    {
        a,
        b
    };

    ABCompare (juce::AudioProcessor&, EditHistory&, RestoreFence&, PresetChoice&);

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

    /** The whole state to save: `liveState` gives the parameters' XML, to which both sets are
        added (set A in its parameters), all as one picture. Any thread. */
    std::unique_ptr<juce::XmlElement>
    saveState (const std::function<std::unique_ptr<juce::XmlElement>()>& liveState) const;

    /** Takes both sets from a state: `install` receives the state with the live set in its
        parameters. A state with one set (from an older build, or a preset) has it as both, and
        both presets are matched again. Run it inside the restore fence. Any thread. */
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

    /** What a switch under way found, which a save writes as the state. */
    struct Picture
    {
        Set live;
        Values liveValues, waiting;
        PresetChoice::Choice liveChoice, waitingChoice;
    };

    class Switch;
    class Copy;

    static Separated separate (juce::XmlElement& state, juce::AudioProcessor&);
    static juce::XmlElement* elementOf (const juce::XmlElement& set, const juce::String& id);
    static Values valuesIn (const juce::XmlElement&, juce::AudioProcessor&);
    static void writeValues (juce::XmlElement&, const Values&, juce::AudioProcessor&);
    static juce::String fingerprintOf (const juce::XmlElement& state);
    void swap();

    juce::AudioProcessor& processor;
    EditHistory& history;
    RestoreFence& fence;
    PresetChoice& presetChoice;
    juce::CriticalSection lock; // a host saves and restores off the message thread
    Set liveSet = Set::a;
    Values waiting;
    PresetChoice::Choice waitingChoice = PresetChoice::Choice::matchAgain();
    std::optional<Picture> switching;

    JUCE_DECLARE_NON_COPYABLE (ABCompare)
};
} // namespace orvane
