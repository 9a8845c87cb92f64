// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetBar.h"

#include "PluginProcessor.h"
#include "editor/AccessibleName.h"
#include "lookandfeel/GlassMenuLnf.h"
#include "lookandfeel/Theme.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
// Runs the preset row: a change of selection in the list loads that preset, the arrows work by
// changing the selection, and saving or deleting a user preset rebuilds the list. Item IDs tie
// this together: those from 1 index `listedPresets` and those from kFirstFactoryId index the
// factory table, so the box and `listedPresets` have to be rebuilt together. addTo() must come
// before the dialog or the menu is opened, as both need `window`. Their results arrive later,
// through callbacks that first check that the window still exists.
PresetBar::PresetBar (SimpleGainAudioProcessor& p, GlassMenuLnf& menuLookAndFeel)
    : processorRef (p),
      glassLookAndFeel (menuLookAndFeel),
      presetDir (PresetLibrary::defaultFolder()),
      presetLibrary (presetDir)
{
    // The folder is made by the first save, not here: the framework's LV2 build step and
    // plug-in scanners open the editor, and must not leave folders in the user's home.
    presetBox.setTextWhenNothingSelected ("Preset...");
    presetBox.onChange = [this]
    {
        loadSelectedPreset();
    };
    loadPresetList();
    prevPresetButton.onClick = [this]
    {
        stepPreset (-1);
    };
    nextPresetButton.onClick = [this]
    {
        stepPreset (1);
    };

    saveButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    saveButton.onClick = [this]
    {
        saveCurrentPreset();
    };

    menuButton.fillColour = juce::Colours::white.withAlpha ((juce::uint8) 0x0f);
    menuButton.dotColour = darkTheme.text;
    menuButton.outlineColour = juce::Colours::transparentBlack;
    menuButton.onClick = [this]
    {
        showMenu();
    };

    describeControl (prevPresetButton, "Previous preset", "Loads the preset above in the list.");
    describeControl (presetBox, "Preset", "Chooses a factory or user preset. Up and Down step through the list.");
    describeControl (nextPresetButton, "Next preset", "Loads the preset below in the list.");
    describeControl (saveButton, "Save preset", "Saves the current settings as a user preset.");
    describeControl (menuButton, "Menu", "The shortcuts card, and deleting the selected user preset.");
}

PresetBar::~PresetBar()
{
    // A dialog still open is dismissed with the window; its callback then finds the window gone.
    saveDialog.reset();
}

void PresetBar::addTo (juce::Component& w)
{
    window = &w;
    // The casts give controls of different classes one pointer type, which the braced list needs.
    for (juce::Component* control :
         { (juce::Component*) &presetBox, (juce::Component*) &prevPresetButton, (juce::Component*) &nextPresetButton,
           (juce::Component*) &saveButton, (juce::Component*) &menuButton })
        window->addAndMakeVisible (control);
}

void PresetBar::layOut()
{
    // The arrows stand 4 units off the list, which runs from 126 to 308: the left one ends at 122,
    // the right one starts at 312.
    prevPresetButton.setBounds (102, 8, 20, 24);
    presetBox.setBounds (126, 8, 182, 24);
    nextPresetButton.setBounds (312, 8, 20, 24);
    saveButton.setBounds (340, 8, 56, 24);
    menuButton.setBounds (702, 6, 28, 28);
}

//==============================================================================
void PresetBar::loadPresetList()
{
    // No notification here or for the selection below: onChange would load a preset over the
    // current parameters just because the list was rebuilt.
    presetBox.clear (juce::dontSendNotification);
    presetBox.addSectionHeading ("Factory");

    // The third factory preset, at index 2, gets ID 1002.
    for (int i = 0; i < kNumFactoryPresets; ++i)
        presetBox.addItem (kFactoryPresets[i].name, kFirstFactoryId + i);

    // The pointer difference is the preset's index, which requires a pointer into kFactoryPresets
    // itself.
    if (const auto* matching = findMatchingFactoryPreset (processorRef))
        presetBox.setSelectedId (kFirstFactoryId + (int) (matching - kFactoryPresets), juce::dontSendNotification);

    // Refreshed before the early return, so that an emptied folder leaves no old files behind the
    // IDs.
    listedPresets = presetLibrary.list();
    if (listedPresets.empty())
        return;

    presetBox.addSeparator();
    presetBox.addSectionHeading ("User");
    // IDs start at 1 because a combo box uses 0 for "nothing selected".
    for (size_t i = 0; i < listedPresets.size(); ++i)
        presetBox.addItem (listedPresets[i].getFileNameWithoutExtension(), (int) i + 1);
}

// User presets below kFirstFactoryId and an empty selection (0) both give nullptr.
const FactoryPreset* PresetBar::selectedFactoryPreset() const
{
    const int selected = presetBox.getSelectedId();
    return selected >= kFirstFactoryId && selected < kFirstFactoryId + kNumFactoryPresets
               ? &kFactoryPresets[selected - kFirstFactoryId]
               : nullptr;
}

void PresetBar::loadSelectedPreset()
{
    // Gestures are ended before either branch below changes the parameters.
    processorRef.changeGestures().endAll();
    const int id = presetBox.getSelectedId();

    // A user preset is the file listed under its ID, never a path made from the item's text.
    if (id >= 1 && id <= (int) listedPresets.size())
    {
        juce::MemoryBlock state;
        // If the file cannot be loaded, the parameters stay as they are and onPresetApplied is not
        // called.
        if (presetLibrary.load (listedPresets[(size_t) id - 1], state))
        {
            processorRef.setStateInformation (state.getData(), (int) state.getSize());
            if (onPresetApplied)
                onPresetApplied();
        }
    }
    else if (const auto* preset = selectedFactoryPreset())
    {
        applyFactoryPreset (*preset, processorRef);
        if (onPresetApplied)
            onPresetApplied();
    }
}

void PresetBar::stepPreset (int direction)
{
    const int n = presetBox.getNumItems();
    if (n == 0)
        return;

    const int current = presetBox.getSelectedItemIndex();
    // Adding n keeps the sum from going negative, so the step wraps: with n = 5, going back from
    // index 0 gives (5 + 0 - 1) % 5 = 4. With no selection (-1), a step forward starts at 0 and a
    // step back at n - 1.
    const int next = current < 0 ? (direction < 0 ? n - 1 : 0) : (n + current + direction) % n;
    // The synchronous notification runs onChange before this returns, so the preset loads just as
    // if it had been picked by hand.
    presetBox.setSelectedId (presetBox.getItemId (next), juce::sendNotificationSync);
}

//==============================================================================
void PresetBar::saveCurrentPreset()
{
    // One dialog at a time: a second request brings the open one to the front and keeps the name
    // typed in it.
    if (saveDialog != nullptr)
    {
        saveDialog->toFront (true);
        return;
    }

    saveDialog = std::make_unique<juce::AlertWindow> (
        "Save Preset", "Enter preset name:", juce::MessageBoxIconType::QuestionIcon, window);
    saveDialog->addTextEditor ("name", "My Preset", "Name:");
    // saveDialogClosed() takes 1 as "save" and any other result as "cancel".
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    awaitSaveDialog();
}

// The dialog is not deleted when dismissed (the last argument), because `saveDialog` owns it and a
// failed save shows it again.
void PresetBar::awaitSaveDialog()
{
    // The result comes after the click handler has returned, possibly after the window has closed.
    saveDialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [this, safe = juce::Component::SafePointer<juce::Component> (window)] (int result)
                                     {
                                         // The window's life stands for the bar's here, so the bar
                                         // must not be destroyed while its window lives on.
                                         if (safe != nullptr)
                                             saveDialogClosed (result);
                                     }),
                                 false);
}

void PresetBar::saveDialogClosed (int result)
{
    if (saveDialog == nullptr)
        return;

    if (result != 1)
    {
        saveDialog.reset();
        return;
    }

    // The state is read when the name is confirmed, so it is the one in force then, not when the
    // dialog opened.
    juce::MemoryBlock state;
    processorRef.getStateInformation (state);
    const auto saved = presetLibrary.save (saveDialog->getTextEditorContents ("name"), state);

    // A name or a write that fails keeps the dialog open and says why, so nothing typed is lost.
    if (saved.failed())
    {
        saveDialog->setMessage (saved.getErrorMessage());
        // Entering the modal state again shows the same dialog and registers a new callback, since
        // the old one has been used up.
        awaitSaveDialog();
        return;
    }

    saveDialog.reset();
    // The rebuilt list selects a matching factory preset or nothing, not the preset just saved.
    loadPresetList();
}

//==============================================================================
void PresetBar::showMenu()
{
    // Captured before the menu goes up, so that the menu is not part of its own backdrop.
    glassLookAndFeel.captureBackdrop();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (&menuButton)
                             .withParentComponent (window)
                             .withDeletionCheck (*window);
    makePresetMenu().showMenuAsync (options,
                                    [this, safe = juce::Component::SafePointer<juce::Component> (window)] (int id)
                                    {
                                        if (safe != nullptr)
                                            presetMenuChosen (id);
                                    });
}

juce::PopupMenu PresetBar::makePresetMenu()
{
    const int id = presetBox.getSelectedId();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&glassLookAndFeel);
    menu.addItem (kShortcutsMenuId, juce::CharPointer_UTF8 ("Shortcuts\xe2\x80\xa6"));
    menu.addSeparator();
    // The last argument enables the item; with nothing selected the ID is 0 and the item is greyed
    // out.
    menu.addItem (kDeleteMenuId, "Delete preset", id >= 1 && id <= PresetLibrary::kMaxListed);
    return menu;
}

void PresetBar::presetMenuChosen (int itemId)
{
    if (itemId == kShortcutsMenuId)
    {
        if (onShowShortcuts)
            onShowShortcuts();
        return;
    }

    // Read again and checked against the list, since the menu is asynchronous and the selection
    // may have changed since it opened. A dismissed menu gives 0, which matches neither item.
    const int id = presetBox.getSelectedId();
    if (itemId == kDeleteMenuId && id >= 1 && id <= (int) listedPresets.size())
    {
        presetLibrary.remove (listedPresets[(size_t) id - 1]);
        // Removing a file can shift the IDs of others, so box and files are listed afresh.
        loadPresetList();
    }
}
} // namespace orvane
