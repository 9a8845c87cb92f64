// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditHistory.h"

#include "processor/ParameterAccess.h"

namespace orvane
{
/** Parameters set to their values before or after an action. */
class EditHistory::ParameterStep : public juce::UndoableAction
{
public:
    ParameterStep (juce::AudioProcessor& p, std::vector<ParameterChange> c) : processor (p), changes (std::move (c)) {}

    bool perform() override
    {
        // The first time, the action has already written its values.
        if (!performed)
            performed = true;
        else
            apply (&ParameterChange::after);
        return true;
    }

    bool undo() override
    {
        apply (&ParameterChange::before);
        return true;
    }

    // A step costs one unit however many parameters it holds, so the undo manager's limit counts
    // steps and not changes.
    int getSizeInUnits() override { return 1; }

private:
    // `setAsEdit` opens its own gesture directly on the parameter, bypassing `ChangeGestures`, so
    // undoing or redoing is not reported as a new action and adds no step.
    void apply (float ParameterChange::*value)
    {
        const auto& parameters = processor.getParameters();
        for (const auto& change : changes)
            if (auto* parameter = parameters[change.index])
                ParameterAccess::setAsEdit (*parameter, change.*value);
    }

    juce::AudioProcessor& processor;
    std::vector<ParameterChange> changes;
    bool performed = false;
};

EditHistory::EditHistory (juce::AudioProcessor& p, ChangeGestures& g) : processor (p), gestures (g)
{
    gestures.onActionEnded = [this] (std::vector<ParameterChange> changes)
    {
        record (std::move (changes));
    };
}

EditHistory::~EditHistory()
{
    // The callback captures `this`, and `gestures` is only referenced here, so an action ending
    // later would otherwise call into a destroyed object.
    gestures.onActionEnded = nullptr;
}

juce::UndoManager& EditHistory::steps()
{
    // The history is emptied here, on the thread that uses it, because `clear` may come from
    // another. The exchange reads and resets the flag in one step, so a `clear` arriving just
    // afterwards stays pending for the next call.
    if (clearPending.exchange (false))
        undoManager.clearUndoHistory();
    return undoManager;
}

void EditHistory::addStep (juce::UndoableAction* action, const juce::String& name)
{
    auto& manager = steps();
    // Without a new transaction the undo manager would add this action to the previous step.
    // `perform` then takes ownership of the action and calls its `perform` at once.
    manager.beginNewTransaction (name);
    manager.perform (action);
}

void EditHistory::record (std::vector<ParameterChange> changes)
{
    if (changes.empty())
        return;

    // The name has to be worked out before the next line moves `changes` away.
    const auto name = nameOf (changes);
    addStep (new ParameterStep (processor, std::move (changes)), name);
}

void EditHistory::recordSince (const std::vector<float>& before, const juce::String& name)
{
    const auto now = ParameterAccess::normalisedValues (processor);
    std::vector<ParameterChange> changes;
    // The index is both the place in `before` and the parameter's index in the processor. If the
    // lists differ in length, the surplus is ignored.
    for (size_t i = 0; i < now.size() && i < before.size(); ++i)
        if (before[i] != now[i])
            changes.push_back ({ (int) i, before[i], now[i] });

    if (!changes.empty())
        addStep (new ParameterStep (processor, std::move (changes)), name);
}

void EditHistory::perform (std::unique_ptr<juce::UndoableAction> action, const juce::String& name)
{
    // Ending the user's action reports it through `onActionEnded`, so its step enters the history
    // ahead of this one.
    gestures.release();
    addStep (action.release(), name);
}

bool EditHistory::canUndo()
{
    return steps().canUndo();
}

bool EditHistory::canRedo()
{
    return steps().canRedo();
}

juce::String EditHistory::undoName()
{
    return steps().getUndoDescription();
}

juce::String EditHistory::redoName()
{
    return steps().getRedoDescription();
}

bool EditHistory::undo()
{
    gestures.release();
    return steps().undo();
}

bool EditHistory::redo()
{
    // If the action under way changed something, its new step discards the steps that could be
    // redone, and the redo returns false.
    gestures.release();
    return steps().redo();
}

juce::String EditHistory::nameOf (const std::vector<ParameterChange>& changes) const
{
    constexpr int kNameLength = 64;
    const auto& parameters = processor.getParameters();
    const auto nameAt = [&] (size_t i)
    {
        return parameters[changes[i].index]->getName (kNameLength);
    };

    if (changes.size() == 1)
        return nameAt (0);

    // A pair moved in the panner, or returned to its value, changes its correlation and weight together.
    const auto pair = nameAt (0).upToFirstOccurrenceOf (" ", false, false);
    // The text before the first space stands for the pair: "L/R Correlation" and "L/R Weight" give
    // "L/R Pair", while "L/R Weight" with "Tilt" gives "Edit". `record` has already turned away an
    // empty list, which `nameAt (0)` relies on.
    for (size_t i = 1; i < changes.size(); ++i)
        if (nameAt (i).upToFirstOccurrenceOf (" ", false, false) != pair)
            return "Edit";

    return pair + " Pair";
}
} // namespace orvane
