// SPDX-License-Identifier: GPL-3.0-or-later
#include "ABCompare.h"

#include "processor/ParameterAccess.h"
#include "processor/SavedState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane
{
namespace
{
// Holds two sets of parameter values, one in the processor's parameters and one in `waiting`, and
// exchanges or copies them as undo steps. switchSets and copyLiveToWaiting hand an action to the
// EditHistory, whose perform leads to swap or setWaiting; both write through the fence with the
// ticket of the step under way, so a restore in between ends the writing. saveState puts set A in
// the state's own parameters and set B in a child element, and separate takes the two apart again
// for restore and keepLiveSet. `lock` guards the sets and the picture that saveState uses while a
// switch is half done.
constexpr const char* kCompareTag = "COMPARE";
constexpr const char* kLiveAttribute = "live";
constexpr const char* kFingerprintAttribute = "setA";

// Finer than any edit (a tenth of a dB, a hundredth of a degree), coarser than a value's trip
// through another build's text and back.
constexpr double kFingerprintStep = 1.0e-4;

// Gives null for a parameter of another type, and the callers use the result unchecked: every
// parameter of the processor must be a RangedAudioParameter.
juce::RangedAudioParameter* rangedAt (juce::AudioProcessor& processor, int index)
{
    return dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
}
} // namespace

/** Switching back is the same as switching. */
class ABCompare::Switch : public juce::UndoableAction
{
public:
    explicit Switch (ABCompare& c) : compare (c) {}

    bool perform() override
    {
        compare.swap();
        // True even if a restore cut the swap short: the UndoManager clears its history when an
        // undo reports failure.
        return true;
    }

    bool undo() override { return perform(); }
    // One unit per step, however many parameters it covers, so the UndoManager's limit counts
    // steps and not their size.
    int getSizeInUnits() override { return 1; }

private:
    ABCompare& compare;
};

// Keeps the waiting set from before the copy for undo. A redo reads the live parameters again
// instead of a stored copy.
class ABCompare::Copy : public juce::UndoableAction
{
public:
    explicit Copy (ABCompare& c) : compare (c)
    {
        const juce::ScopedLock sl (compare.lock);
        replaced = compare.waiting;
        replacedChoice = compare.waitingChoice;
    }

    bool perform() override
    {
        setWaiting (ParameterAccess::normalisedValues (compare.processor), compare.presetChoice.get());
        return true;
    }

    bool undo() override
    {
        setWaiting (replaced, replacedChoice);
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
    void setWaiting (Values values, PresetChoice::Choice choice)
    {
        // The lock is taken inside the fence, as in restore; keep the two nested that way round.
        // When a restore has come first, the restored waiting set stays.
        compare.fence.writeUnlessRestored (compare.history.ticketOfStepUnderWay(),
                                           [&]
                                           {
                                               const juce::ScopedLock sl (compare.lock);
                                               compare.waiting = std::move (values);
                                               compare.waitingChoice = std::move (choice);
                                           });
    }

    ABCompare& compare;
    Values replaced;
    PresetChoice::Choice replacedChoice;
};

ABCompare::ABCompare (juce::AudioProcessor& p, EditHistory& h, RestoreFence& f, PresetChoice& c)
    : processor (p), history (h), fence (f), presetChoice (c)
{
    // One entry per parameter, in index order: swap and writeValues pair values with parameters by
    // position alone.
    for (auto* parameter : processor.getParameters())
        waiting.push_back (parameter->getDefaultValue());
}

ABCompare::Set ABCompare::live() const
{
    const juce::ScopedLock sl (lock);
    return liveSet;
}

juce::String ABCompare::nameOf (Set s)
{
    // Also the text of the `live` attribute in saved states, so other letters here would change
    // how separate reads existing ones.
    return s == Set::a ? "A" : "B";
}

juce::String ABCompare::switchName() const
{
    return "Switch to " + nameOf (other (live()));
}

juce::String ABCompare::copyName() const
{
    // Read once, so that both letters come from the same moment even if a restore changes the live
    // set meanwhile.
    const auto from = live();
    return "Copy " + nameOf (from) + " to " + nameOf (other (from));
}

void ABCompare::switchSets()
{
    // The name is made before the swap: with A live the step is called "Switch to B", and it keeps
    // that name when undone.
    history.perform (std::make_unique<Switch> (*this), switchName());
}

void ABCompare::copyLiveToWaiting()
{
    history.perform (std::make_unique<Copy> (*this), copyName());
}

void ABCompare::swap()
{
    const auto ticket = history.ticketOfStepUnderWay();
    Values toLoad;
    {
        const juce::ScopedLock sl (lock);
        // From here until the picture is reset, saveState reports these values, not the
        // parameters, which change one by one below.
        switching = Picture { liveSet, ParameterAccess::normalisedValues (processor), waiting, presetChoice.get(),
                              waitingChoice };
        toLoad = waiting;
    }

    // Parameters are written outside the lock, which a host's save takes from a thread that may
    // hold the host's own lock, wanted in turn by the parameter callbacks on this thread.
    const auto& parameters = processor.getParameters();
    // Each value passes the fence by itself, so a restore can come between two of them. The switch
    // then stops at once, and restore resets `switching` itself.
    for (size_t i = 0; i < toLoad.size(); ++i)
        if (!fence.writeUnlessRestored (ticket, [&] { ParameterAccess::setAsEdit (*parameters[(int) i], toLoad[i]); }))
            return;

    fence.writeUnlessRestored (ticket,
                               [this]
                               {
                                   const juce::ScopedLock sl (lock);
                                   // The old live values come from the picture, since the
                                   // parameters hold the other set by now. The reset comes last
                                   // because the lines before it still take from the picture.
                                   waiting = std::move (switching->liveValues);
                                   waitingChoice = std::move (switching->liveChoice);
                                   presetChoice.set (switching->waitingChoice);
                                   liveSet = other (liveSet);
                                   switching.reset();
                               });
}

//==============================================================================
// The element the parameter tree takes a parameter's value from: the first child with its ID.
juce::XmlElement* ABCompare::elementOf (const juce::XmlElement& set, const juce::String& id)
{
    // Looks at direct children only, so the parameters inside the set B element are never taken
    // for those of set A around it.
    return set.getChildByAttribute ("id", id);
}

// Gives one value per parameter in any case: the default stands in where the element or its value
// is absent, or the number is not finite.
ABCompare::Values ABCompare::valuesIn (const juce::XmlElement& set, juce::AudioProcessor& processor)
{
    Values values;
    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        auto* parameter = rangedAt (processor, i);
        float value = parameter->getDefaultValue();

        if (auto* e = elementOf (set, parameter->getParameterID()); e != nullptr && e->hasAttribute ("value"))
            if (const auto plain = (float) e->getDoubleAttribute ("value"); std::isfinite (plain))
                value = parameter->convertTo0to1 (plain);

        values.push_back (value);
    }
    return values;
}

// Changes elements in place and adds those not there, so parameters this build does not know stay
// in the state. The values are written in plain units: 0.5 in a linear range from 0 to 10 becomes
// 5.
void ABCompare::writeValues (juce::XmlElement& set, const Values& values, juce::AudioProcessor& processor)
{
    for (int i = 0; i < (int) values.size(); ++i)
    {
        auto* parameter = rangedAt (processor, i);
        const auto id = parameter->getParameterID();
        auto* e = elementOf (set, id);
        if (e == nullptr)
        {
            e = set.createNewChildElement (kParamTag);
            e->setAttribute ("id", id);
        }
        e->setAttribute ("value", (double) parameter->convertFrom0to1 (values[(size_t) i]));
    }
}

juce::String ABCompare::fingerprintOf (const juce::XmlElement& state)
{
    // Over the "PARAM" elements as written, in ID order: a build that rewrites them keeps their
    // values but not always their order, and may hold parameters this one has not.
    std::vector<std::pair<juce::String, juce::int64>> entries;
    // The set B element has another tag and is passed over, so the result is the same with or
    // without it. Values are rounded to whole steps: -12.5 and -12.50001 both count as -125000.
    for (auto* e : state.getChildIterator())
        if (e->getTagName().equalsIgnoreCase (kParamTag) && e->hasAttribute ("value"))
            entries.emplace_back (e->getStringAttribute ("id"),
                                  (juce::int64) std::llround (e->getDoubleAttribute ("value") / kFingerprintStep));
    std::sort (entries.begin(), entries.end());

    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    const auto add = [&hash] (const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const std::uint8_t*> (data)[i]) * 1099511628211ull;
    };
    for (const auto& [id, value] : entries)
    {
        // The extra byte is the terminating zero, which keeps the end of an ID apart from the
        // value bytes after it.
        add (id.toRawUTF8(), id.getNumBytesAsUTF8() + 1);
        add (&value, sizeof (value));
    }
    return juce::String::toHexString ((juce::int64) hash);
}

std::unique_ptr<juce::XmlElement>
ABCompare::saveState (const std::function<std::unique_ptr<juce::XmlElement>()>& liveState) const
{
    // Held while `liveState` runs, so that no restore can change the waiting set between the
    // reading of the two sets.
    const juce::ScopedLock sl (lock);
    auto state = liveState();
    if (state == nullptr)
        return nullptr;

    // Mid-switch the parameters hold a mix of both sets: the state is the one before the switch.
    if (switching.has_value())
        writeValues (*state, switching->liveValues, processor);
    const auto live = switching.has_value() ? switching->live : liveSet;
    const auto& other = switching.has_value() ? switching->waiting : waiting;

    auto* setB = state->createNewChildElement (kCompareTag);
    setB->setAttribute (kLiveAttribute, nameOf (live));

    if (live == Set::a)
    {
        writeValues (*setB, other, processor);
    }
    else
    {
        // The state arrives with set B in its parameters, which must be copied out before the next
        // line overwrites them. With A at 3 and B at 7, the state comes in with 7, the child
        // element gets 7, and the state leaves with 3.
        writeValues (*setB, valuesIn (*state, processor), processor);
        writeValues (*state, other, processor);
    }
    // Last, since only now does the state hold set A in both cases, and separate compares against
    // set A.
    setB->setAttribute (kFingerprintAttribute, fingerprintOf (*state));
    return state;
}

ABCompare::Separated ABCompare::separate (juce::XmlElement& state, juce::AudioProcessor& processor)
{
    // Returned as it is, this means a single set: A is live and nothing waits.
    Separated result;
    auto* setB = state.getChildByName (kCompareTag);
    if (setB == nullptr)
        return result;

    // Set B was written beside other parameters than these: a build that knows no set B has
    // changed them since, and they are the settings its user last heard.
    if (setB->hasAttribute (kFingerprintAttribute) &&
        setB->getStringAttribute (kFingerprintAttribute) != fingerprintOf (state))
    {
        state.deleteAllChildElementsWithTagName (kCompareTag);
        return result;
    }

    // Both sets are read before anything is written, as set B may overwrite set A's elements
    // below.
    auto a = valuesIn (state, processor);
    auto b = valuesIn (*setB, processor);
    result.live = setB->getStringAttribute (kLiveAttribute) == nameOf (Set::b) ? Set::b : Set::a;
    // `setB` points to a deleted element after this, so all that is needed from it has been read
    // above.
    state.deleteAllChildElementsWithTagName (kCompareTag);

    if (result.live == Set::b)
    {
        writeValues (state, b, processor);
        result.waiting = std::move (a);
    }
    else
    {
        result.waiting = std::move (b);
    }
    return result;
}

void ABCompare::keepLiveSet (juce::XmlElement& state, juce::AudioProcessor& processor)
{
    // Only the change to the state is wanted; the waiting set is dropped.
    separate (state, processor);
}

void ABCompare::restore (juce::XmlElement& state, const std::function<void (juce::XmlElement&)>& install)
{
    auto separated = separate (state, processor);

    // Held while installing, so that a save sees the state before or after, never half of it.
    const juce::ScopedLock sl (lock);
    // Must come before `waiting` is set: with a single set, the waiting values are read from the
    // parameters just installed.
    install (state);
    switching.reset();
    liveSet = separated.live;
    waiting =
        separated.waiting.has_value() ? std::move (*separated.waiting) : ParameterAccess::normalisedValues (processor);
    presetChoice.set (PresetChoice::Choice::matchAgain());
    waitingChoice = PresetChoice::Choice::matchAgain();
}
} // namespace orvane
