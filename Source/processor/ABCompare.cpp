// SPDX-License-Identifier: GPL-3.0-or-later
#include "ABCompare.h"

#include "processor/ParameterAccess.h"
#include "processor/SavedState.h"

#include <cmath>

namespace orvane
{
namespace
{
// Holds two sets of normalised values: the processor's parameters carry the live one and `waiting`
// the other. Switch and Copy are handed to the edit history and call back into swap() and
// setWaiting() to do the work. For saving, writeInto() lays both sets out in the state's XML, and
// separate() takes that layout apart again for restore() and keepLiveSet(). The lock guards
// `liveSet` and `waiting`, not the parameters themselves.
constexpr const char* kCompareTag = "COMPARE";
constexpr const char* kLiveAttribute = "live";

// valuesIn() and writeValues() use the result directly, so they rely on every parameter of the
// processor being a ranged one.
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
        return true;
    }

    bool undo() override { return perform(); }
    int getSizeInUnits() override { return 1; }

private:
    // A reference, so the history must not run this action once the ABCompare is gone.
    ABCompare& compare;
};

// The waiting set is remembered at construction, before perform() overwrites it, so that undo()
// can put it back. The live values are not stored: perform() reads them from the parameters each
// time it runs.
class ABCompare::Copy : public juce::UndoableAction
{
public:
    explicit Copy (ABCompare& c) : compare (c), replaced (c.waitingValues()) {}

    bool perform() override
    {
        compare.setWaiting (ParameterAccess::normalisedValues (compare.processor));
        return true;
    }

    bool undo() override
    {
        compare.setWaiting (replaced);
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
    ABCompare& compare;
    const Values replaced;
};

ABCompare::ABCompare (juce::AudioProcessor& p, EditHistory& h) : processor (p), history (h)
{
    // One default per parameter, in the processor's order, so that indices into `waiting` and into
    // the parameters agree from the start.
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
    return s == Set::a ? "A" : "B";
}

juce::String ABCompare::switchName() const
{
    return "Switch to " + nameOf (other (live()));
}

juce::String ABCompare::copyName() const
{
    // Read once, so that both letters come from the same moment even if another thread restores a
    // state in between.
    const auto from = live();
    return "Copy " + nameOf (from) + " to " + nameOf (other (from));
}

void ABCompare::switchSets()
{
    // The name is made before the action runs, while the old set is still live: with A live it
    // reads "Switch to B".
    history.perform (std::make_unique<Switch> (*this), switchName());
}

void ABCompare::copyLiveToWaiting()
{
    history.perform (std::make_unique<Copy> (*this), copyName());
}

ABCompare::Values ABCompare::waitingValues() const
{
    const juce::ScopedLock sl (lock);
    return waiting;
}

void ABCompare::setWaiting (Values values)
{
    const juce::ScopedLock sl (lock);
    waiting = std::move (values);
}

void ABCompare::swap()
{
    // Parameters are written outside the lock: a host may save the state from a thread that
    // holds its own lock, which its parameter callbacks may want.
    const auto wasLive = ParameterAccess::normalisedValues (processor);
    // Both sets are copied before the first write, because the live values are lost once loading
    // begins. With 0.2 live and 0.7 waiting, 0.7 is written to the parameter and 0.2 waits.
    const auto toLoad = waitingValues();

    const auto& parameters = processor.getParameters();
    for (size_t i = 0; i < toLoad.size(); ++i)
        ParameterAccess::setAsEdit (*parameters[(int) i], toLoad[i]);

    const juce::ScopedLock sl (lock);
    waiting = wasLive;
    liveSet = other (liveSet);
}

//==============================================================================
// The element the parameter tree takes a parameter's value from: the first child with its ID.
juce::XmlElement* ABCompare::elementOf (const juce::XmlElement& set, const juce::String& id)
{
    return set.getChildByAttribute ("id", id);
}

ABCompare::Values ABCompare::valuesIn (const juce::XmlElement& set, juce::AudioProcessor& processor)
{
    Values values;
    for (int i = 0; i < processor.getParameters().size(); ++i)
    {
        auto* parameter = rangedAt (processor, i);
        // The default stands in for a missing element, a missing value or one that is not finite,
        // so the result has exactly one entry per parameter.
        float value = parameter->getDefaultValue();

        if (auto* e = elementOf (set, parameter->getParameterID()); e != nullptr && e->hasAttribute ("value"))
            if (const auto plain = (float) e->getDoubleAttribute ("value"); std::isfinite (plain))
                value = parameter->convertTo0to1 (plain);

        values.push_back (value);
    }
    return values;
}

void ABCompare::writeValues (juce::XmlElement& set, const Values& values, juce::AudioProcessor& processor)
{
    for (int i = 0; i < (int) values.size(); ++i)
    {
        auto* parameter = rangedAt (processor, i);
        const auto id = parameter->getParameterID();
        auto* e = elementOf (set, id);
        // Existing elements are reused, so an ID is not written twice; a newly made set B starts
        // empty and gets all of its elements here.
        if (e == nullptr)
        {
            e = set.createNewChildElement (kParamTag);
            e->setAttribute ("id", id);
        }
        e->setAttribute ("value", (double) parameter->convertFrom0to1 (values[(size_t) i]));
    }
}

void ABCompare::writeInto (juce::XmlElement& state) const
{
    const juce::ScopedLock sl (lock);
    auto* setB = state.createNewChildElement (kCompareTag);
    setB->setAttribute (kLiveAttribute, nameOf (liveSet));

    // With A live, the state's parameters already are set A, and only the waiting B has to be
    // added.
    if (liveSet == Set::a)
    {
        writeValues (*setB, waiting, processor);
        return;
    }

    // With B live, the state's parameters hold B: B goes into its own element, then A overwrites
    // the state's parameters.
    writeValues (*setB, ParameterAccess::normalisedValues (processor), processor);
    writeValues (state, waiting, processor);
}

ABCompare::Separated ABCompare::separate (juce::XmlElement& state, juce::AudioProcessor& processor)
{
    Separated result;
    auto* setB = state.getChildByName (kCompareTag);
    // Without a second set, `waiting` stays empty, which tells restore() to use the live values
    // for both.
    if (setB == nullptr)
        return result;

    // Both sets are read before the XML changes: writing B into the state below would otherwise
    // destroy A.
    auto a = valuesIn (state, processor);
    auto b = valuesIn (*setB, processor);
    // Anything but "B", including a missing attribute, counts as A. This must be read before the
    // element is deleted.
    result.live = setB->getStringAttribute (kLiveAttribute) == nameOf (Set::b) ? Set::b : Set::a;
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
    // The returned waiting set is dropped; only the change to the XML is wanted.
    separate (state, processor);
}

void ABCompare::restore (juce::XmlElement& state, const std::function<void (juce::XmlElement&)>& install)
{
    auto separated = separate (state, processor);
    // Runs before the lock is taken, and before the parameters are read below, so a state with one
    // set gives its newly installed values to `waiting` too.
    install (state);

    const juce::ScopedLock sl (lock);
    liveSet = separated.live;
    waiting =
        separated.waiting.has_value() ? std::move (*separated.waiting) : ParameterAccess::normalisedValues (processor);
}
} // namespace orvane
