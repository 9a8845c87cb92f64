// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditHistory.h"

#include "processor/ParameterAccess.h"

namespace orvane
{
/** Parameters set to their values before or after an action, with the preset choice of that moment. */
class EditHistory::ParameterStep : public juce::UndoableAction
{
public:
    ParameterStep (EditHistory& h, std::vector<ParameterChange> c, PresetChoice::Choice before,
                   PresetChoice::Choice after)
        : history (h), changes (std::move (c)), choiceBefore (std::move (before)), choiceAfter (std::move (after))
    {
    }

    bool perform() override
    {
        // The first time, the action has already written its values.
        if (!performed)
            performed = true;
        else
            apply (&ParameterChange::after, choiceAfter);
        return true;
    }

    bool undo() override
    {
        apply (&ParameterChange::before, choiceBefore);
        return true;
    }

    int getSizeInUnits() override { return 1; }

private:
    // Stops at the first write the fence refuses, so a restore in the middle keeps its values. The
    // preset choice comes last and is set only if no write was refused.
    void apply (float ParameterChange::*value, const PresetChoice::Choice& choice)
    {
        auto& restores = history.fence;
        const auto ticket = history.ticketOfStepUnderWay();
        const auto& parameters = history.processor.getParameters();
        for (const auto& change : changes)
            if (auto* parameter = parameters[change.index])
                if (!restores.writeUnlessRestored (ticket,
                                                   [&] { ParameterAccess::setAsEdit (*parameter, change.*value); }))
                    return;

        restores.writeUnlessRestored (ticket, [&] { history.presetChoice.set (choice); });
    }

    EditHistory& history;
    std::vector<ParameterChange> changes;
    const PresetChoice::Choice choiceBefore, choiceAfter;
    bool performed = false;
};

EditHistory::EditHistory (juce::AudioProcessor& p, ChangeGestures& g, RestoreFence& f, PresetChoice& c)
    : processor (p), gestures (g), fence (f), presetChoice (c)
{
    gestures.onActionEnded = [this] (std::vector<ParameterChange> changes)
    {
        record (std::move (changes));
    };
}

EditHistory::~EditHistory()
{
    // The gestures are only referenced here and may outlive this object, which the callback
    // captured.
    gestures.onActionEnded = nullptr;
}

juce::UndoManager& EditHistory::steps()
{
    // The exchange takes a request to clear exactly once. All use of the manager goes through
    // here, so no step from before the request can be seen or run.
    if (clearPending.exchange (false))
        undoManager.clearUndoHistory();
    return undoManager;
}

void EditHistory::addStep (juce::UndoableAction* action, const juce::String& name)
{
    // Comes before steps(), for the reason given in undo, and before perform, in which the action
    // asks for this ticket.
    stepTicket = fence.ticket();
    auto& manager = steps();
    // Without a new transaction the UndoManager would join this action to the one before, and one
    // undo would take back both.
    manager.beginNewTransaction (name);
    manager.perform (action);
}

void EditHistory::record (std::vector<ParameterChange> changes)
{
    if (changes.empty())
        return;

    // The name is made while `changes` still holds its entries; they are moved away below.
    const auto name = nameOf (changes);
    const auto choice = presetChoice.get();
    addStep (new ParameterStep (*this, std::move (changes), choice, choice), name);
}

// For changes already made: compares the current values with a snapshot the caller took earlier.
// With 0.1 and 0.5 before and 0.1 and 0.7 now, the step holds only index 1, from 0.5 to 0.7.
void EditHistory::recordSince (const std::vector<float>& before, const PresetChoice::Choice& choiceBefore,
                               const juce::String& name)
{
    const auto now = ParameterAccess::normalisedValues (processor);
    std::vector<ParameterChange> changes;
    for (size_t i = 0; i < now.size() && i < before.size(); ++i)
        if (before[i] != now[i])
            changes.push_back ({ (int) i, before[i], now[i] });

    auto choiceAfter = presetChoice.get();
    // A new preset choice is a step even if no value moved.
    if (!changes.empty() || choiceAfter != choiceBefore)
        addStep (new ParameterStep (*this, std::move (changes), choiceBefore, std::move (choiceAfter)), name);
}

void EditHistory::perform (std::unique_ptr<juce::UndoableAction> action, const juce::String& name)
{
    // What the user has changed so far becomes a step of its own first, so that undoing the new
    // action does not take it back as well.
    gestures.recordKeepingHold();
    // The UndoManager owns the action from here and deletes it.
    addStep (action.release(), name);
}

// Not const, as asking may first carry out a pending clear; the same goes for the three queries
// below.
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
    // An edit still in progress is recorded first and is then the step this undo takes back.
    gestures.recordKeepingHold();
    // The ticket first: a restore before it has already asked steps() to clear the history.
    stepTicket = fence.ticket();
    return steps().undo();
}

bool EditHistory::redo()
{
    // An edit recorded here is a new step, which drops the steps that could have been redone.
    gestures.recordKeepingHold();
    // The ticket first: a restore before it has already asked steps() to clear the history.
    stepTicket = fence.ticket();
    return steps().redo();
}

// Needs at least one change, which record makes sure of. Two or more changes share a name only if
// the first words of all their parameters agree: "X Weight" with "X Correlation" gives "X Pair",
// but with "Y Weight" it gives "Edit".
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
    for (size_t i = 1; i < changes.size(); ++i)
        if (nameAt (i).upToFirstOccurrenceOf (" ", false, false) != pair)
            return "Edit";

    return pair + " Pair";
}
} // namespace orvane
