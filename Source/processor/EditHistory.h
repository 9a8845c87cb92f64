// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "processor/ChangeGestures.h"
#include "processor/PresetChoice.h"
#include "processor/RestoreFence.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace orvane
{
/** The user's edits as undo steps: every action the change gestures report,
    every preset load and every A/B switch. It lives as long as the processor,
    so closing the window keeps it, and a state restore from the host clears
    it. Undone and redone values reach the host inside change gestures, as any
    edit does, and each step brings back the preset choice it found. A restore
    that comes while a step is being undone or redone wins: the step's later
    writes are dropped. Message thread only, except `clear`. */
class EditHistory
{
public:
    static constexpr int kMaxSteps = 100;

    EditHistory (juce::AudioProcessor&, ChangeGestures&, RestoreFence&, PresetChoice&);
    ~EditHistory();

    /** Records what an action changed as one step, named after the parameters it moved. */
    void record (std::vector<ParameterChange>);

    /** Records the difference between `before` (every parameter's normalised value, as
        ParameterAccess::normalisedValues gives them, and the preset choice) and now as one
        step called `name`. */
    void recordSince (const std::vector<float>& before, const PresetChoice::Choice& choiceBefore,
                      const juce::String& name);

    /** Performs `action` as one step called `name`; the user's action under way ends first. */
    void perform (std::unique_ptr<juce::UndoableAction>, const juce::String& name);

    bool canUndo();
    bool canRedo();

    /** The names of the steps an undo and a redo would take back or bring back. */
    juce::String undoName();
    juce::String redoName();

    /** The user's action under way ends first, so that it is the step undone. */
    bool undo();
    bool redo();

    /** The restore fence's ticket of the step being done, undone or redone, taken before the
        step began: a restore since then drops the rest of its writes. */
    RestoreFence::Ticket ticketOfStepUnderWay() const noexcept { return stepTicket; }

    /** Forgets every step; safe from any thread, and takes effect before the history is next used. */
    void clear() noexcept { clearPending = true; }

private:
    class ParameterStep;

    juce::UndoManager& steps();
    void addStep (juce::UndoableAction*, const juce::String& name);
    juce::String nameOf (const std::vector<ParameterChange>&) const;

    juce::AudioProcessor& processor;
    ChangeGestures& gestures;
    RestoreFence& fence;
    PresetChoice& presetChoice;
    juce::UndoManager undoManager { kMaxSteps, 1 }; // every step counts one unit
    std::atomic<bool> clearPending { false };
    RestoreFence::Ticket stepTicket = 0;

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};
} // namespace orvane
