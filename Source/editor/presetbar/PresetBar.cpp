// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetBar.h"

#include "PluginProcessor.h"
#include "editor/keyboard/AccessibleName.h"
#include "editor/keyboard/KeyNames.h"
#include "editor/presetbar/SizeMenu.h"
#include "editor/presetbar/SizedAlertWindow.h"
#include "lookandfeel/GlassMenuLnf.h"
#include "lookandfeel/Theme.h"
#include "processor/ParameterAccess.h"
#include "storage/EditorSettings.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
// Links the preset list, the switches and the menus to the processor's live settings. A choice in
// the box runs loadSelectedPreset(), which applies a file or a factory preset and records an undo
// step; the arrows take the same path by selecting an item with notification. In the other
// direction, showLiveSet() reads the processor and selects silently, so that showing a preset
// never loads it. Item IDs join the box to its data, so loadPresetList() rebuilds the box and
// listedPresets together. addTo() must run before a menu opens, because the menus need the window.
constexpr const char* kUpmixModeId = "upmix_mode";
} // namespace

// The members are built in the order the class declares them, so presetDir has its value by the
// time presetLibrary is made from it. Moving the declarations would break that.
PresetBar::PresetBar (SimpleGainAudioProcessor& p, GlassMenuLnf& menuLookAndFeel)
    : processorRef (p),
      upmixMode (ParameterAccess::find (p, kUpmixModeId)),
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
    // Fills the box without notification, so opening the editor doesn't load a preset through the
    // handler set above.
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

    modeSwitch.fontHeight = 12.0f; // beside the layout caption, in its size
    modeSwitch.onClick = [this]
    {
        // The right side stands for a value of 1, so a click writes the opposite of the side now
        // shown. showLiveSet() then sets the switch from the parameter itself.
        const float mode = modeSwitch.isRightOn() ? 0.0f : 1.0f;
        processorRef.changeGestures().write (kUpmixModeId,
                                             [&] { ParameterAccess::set (processorRef, kUpmixModeId, mode); });
        showLiveSet();
    };

    abSwitch.onClick = [this]
    {
        EditCommands::perform (EditCommands::Command::switchSets, processorRef);
        showLiveSet();
    };
    // Puts both switches in their right places before the first update from outside.
    showLiveSet();

    menuButton.fillColour = juce::Colours::white.withAlpha ((juce::uint8) 0x0f);
    menuButton.dotColour = darkTheme.text;
    menuButton.outlineColour = juce::Colours::transparentBlack;
    menuButton.onClick = [this]
    {
        showMenu();
    };
    // Opens the menu on the press, not on the release.
    layoutButton.setTriggeredOnMouseDown (true);
    layoutButton.onClick = [this]
    {
        showLayoutMenu();
    };

    describeControl (prevPresetButton, "Previous preset", "Loads the preset above in the list.");
    describeControl (presetBox, "Preset", "Chooses a factory or user preset. Up and Down step through the list.");
    describeControl (nextPresetButton, "Next preset", "Loads the preset below in the list.");
    describeControl (saveButton, "Save preset", "Saves the current settings as a user preset.");
    describeControl (modeSwitch, "Upmix mode",
                     "Matrix mixes every speaker from L and R by fixed gains. Spectral places each frequency's direct "
                     "sound where it comes from and sends its ambience to the surrounds, with about 45 ms of latency, "
                     "which hosts make up for.");
    describeControl (abSwitch, "A/B compare", "Switches between two complete sets of settings, A and B.");
    describeControl (layoutButton, "Output layout", "Chooses the speaker layout the Standalone upmixes to.");
    describeControl (menuButton, "Menu",
                     "Undo and redo, copying between A and B, the shortcuts card, the window's size, and deleting "
                     "the selected user preset.");
}

PresetBar::~PresetBar()
{
    // A dialog still open is dismissed with the window; its callback then finds the window gone.
    saveDialog.reset();
}

void PresetBar::addTo (juce::Component& w)
{
    // Kept for later: it parents the menus, places the save dialog, and tells the delayed
    // callbacks whether the editor still exists.
    window = &w;
    for (juce::Component* control :
         { (juce::Component*) &presetBox, (juce::Component*) &prevPresetButton, (juce::Component*) &nextPresetButton,
           (juce::Component*) &saveButton, (juce::Component*) &modeSwitch, (juce::Component*) &abSwitch,
           (juce::Component*) &menuButton })
        window->addAndMakeVisible (control);
    // Over the caption the window paints; a caption alone where the host chooses the layout.
    window->addChildComponent (layoutButton);
}

void PresetBar::layOut()
{
    // The 24-pixel controls at y 8 and the 28-pixel menu button at y 6 share the centre line y 20.
    prevPresetButton.setBounds (102, 8, 20, 24);
    presetBox.setBounds (126, 8, 182, 24);
    nextPresetButton.setBounds (312, 8, 20, 24);
    saveButton.setBounds (340, 8, 56, 24);
    modeSwitch.setBounds (558, 8, 86, 24);
    abSwitch.setBounds (650, 8, 44, 24);
    menuButton.setBounds (702, 6, 28, 28);
    layoutButton.setBounds (444, 8, 106, 24);
}

void PresetBar::showLiveSet()
{
    // The value is normalised, so 0.5 divides the two modes. If the parameter was not found, the
    // switch stays on the left.
    modeSwitch.setRightOn (upmixMode != nullptr && upmixMode->getValue() > 0.5f);
    abSwitch.setRightOn (processorRef.abCompare().live() == ABCompare::Set::b);
    showPresetChoice (false);
}

// Selects the live set's preset in the box. The change count lets frequent calls stop early when
// nothing has moved. Pass true when the box itself may be out of step although the count is not,
// as after a rebuilt list or a load that failed.
void PresetBar::showPresetChoice (bool always)
{
    auto& choice = processorRef.presetChoice();
    // Supplies the search for a factory preset that equals the current parameters; an empty Choice
    // means that none does.
    choice.settleMatch (
        [this]
        {
            const auto* matching = findMatchingFactoryPreset (processorRef);
            return matching != nullptr ? PresetChoice::Choice { matching->name, true } : PresetChoice::Choice {};
        });

    // Read after settleMatch(), so a change made while settling is already counted.
    const auto changes = choice.changeCount();
    if (!always && changes == shownChoice)
        return;

    shownChoice = changes;
    // Silent, since a notification would load the preset again and add an undo step. An ID of 0
    // leaves nothing selected.
    presetBox.setSelectedId (itemIdOf (choice.get()), juce::dontSendNotification);
}

// The reverse of the lookup in loadSelectedPreset(). Factory presets are numbered by their place
// in the table, so the one at index 2 has ID 1002; user presets are numbered from 1 in list order.
// A name that is no longer listed gives 0.
int PresetBar::itemIdOf (const PresetChoice::Choice& choice) const
{
    if (choice.factory)
    {
        // The subtraction below needs a pointer into kFactoryPresets itself, not to a copy of an
        // entry.
        const auto* preset = findFactoryPreset (choice.name.toRawUTF8());
        return preset != nullptr ? kFirstFactoryId + (int) (preset - kFactoryPresets) : 0;
    }

    // An empty name means no choice, so it matches no file. If two files share a name, the first
    // one is selected.
    for (size_t i = 0; i < listedPresets.size(); ++i)
        if (choice.name.isNotEmpty() && listedPresets[i].getFileNameWithoutExtension() == choice.name)
            return (int) i + 1;
    return 0;
}

//==============================================================================
void PresetBar::loadPresetList()
{
    presetBox.clear (juce::dontSendNotification);
    presetBox.addSectionHeading ("Factory");

    for (int i = 0; i < kNumFactoryPresets; ++i)
        presetBox.addItem (kFactoryPresets[i].name, kFirstFactoryId + i);

    // Must change together with the box's items: a user ID is its index here plus one, and an
    // outdated list would make an ID load or delete another file.
    listedPresets = presetLibrary.list();
    if (!listedPresets.empty())
    {
        presetBox.addSeparator();
        presetBox.addSectionHeading ("User");
        for (size_t i = 0; i < listedPresets.size(); ++i)
            presetBox.addItem (listedPresets[i].getFileNameWithoutExtension(), (int) i + 1);
    }

    // Asks for a new match against the parameters. Clearing the box removed its selection, so the
    // update is forced even if the count is unchanged.
    processorRef.presetChoice().set (PresetChoice::Choice::matchAgain());
    showPresetChoice (true);
}

const FactoryPreset* PresetBar::selectedFactoryPreset()
{
    // An undo, a switch or a restore since the last tick has moved the choice already.
    showPresetChoice (false);
    // The choice holds a name, not a pointer, so the preset is looked up again. A user preset
    // gives nullptr.
    const auto choice = processorRef.presetChoice().get();
    return choice.factory ? findFactoryPreset (choice.name.toRawUTF8()) : nullptr;
}

// Applies the item now selected in the box as one undo step. The order matters: the values and the
// choice are copied before anything changes, then the preset is applied, then the new choice is
// set and the step recorded against those copies.
void PresetBar::loadSelectedPreset()
{
    auto& history = processorRef.editHistory();
    // Comes before the copies below, so what it records stays ahead of the preset's own step.
    processorRef.changeGestures().recordKeepingHold();
    const auto before = ParameterAccess::normalisedValues (processorRef);
    const auto choiceBefore = processorRef.presetChoice().get();
    const int id = presetBox.getSelectedId();
    const auto name = presetBox.getText();
    // Factory IDs start at 1000 and user IDs at 1. The user range is tested first, so the two must
    // not overlap: a list of 1000 files would hide the first factory preset.
    const bool factory = id >= kFirstFactoryId && id < kFirstFactoryId + kNumFactoryPresets;
    bool applied = false;

    // A user preset is the file listed under its ID, never a path made from the item's text.
    if (id >= 1 && id <= (int) listedPresets.size())
    {
        juce::MemoryBlock state;
        // The settings are applied only if the file was read, so a failed read leaves the
        // parameters as they were.
        applied = presetLibrary.load (listedPresets[(size_t) id - 1], state) &&
                  processorRef.loadLiveSettings (state.getData(), (int) state.getSize());
    }
    else if (factory)
    {
        applyFactoryPreset (kFactoryPresets[id - kFirstFactoryId], processorRef);
        applied = true;
    }

    // Reached when nothing is selected, or when the file could not be read or its settings were
    // refused. No undo step is recorded and onPresetApplied is not called.
    if (!applied)
    {
        // The list goes back to what the live set came from.
        showPresetChoice (true);
        return;
    }

    processorRef.presetChoice().set ({ name, factory, false });
    // The box already shows this item, so the new count is noted to spare the next update from
    // selecting it again.
    shownChoice = processorRef.presetChoice().changeCount();
    // Hands over the earlier values together with the earlier choice, so the step covers the
    // preset's name as well as its settings.
    history.recordSince (before, choiceBefore, "Preset " + name);
    if (onPresetApplied)
        onPresetApplied();
}

void PresetBar::stepPreset (int direction)
{
    // Headings and separators are not counted, so the steps pass over them.
    const int n = presetBox.getNumItems();
    if (n == 0)
        return;

    const int current = presetBox.getSelectedItemIndex();
    // Adding n keeps the sum from going negative: with 5 items, going back from index 0 gives (5 +
    // 0 - 1) % 5 = 4, the last. With nothing selected, forward starts at the first item and back
    // at the last.
    const int next = current < 0 ? (direction < 0 ? n - 1 : 0) : (n + current + direction) % n;
    // Sent synchronously, so the preset has been loaded by the time this returns.
    presetBox.setSelectedId (presetBox.getItemId (next), juce::sendNotificationSync);
}

//==============================================================================
void PresetBar::saveCurrentPreset()
{
    // One dialog at a time: a second click brings the open one forward with its typed name intact.
    if (saveDialog != nullptr)
    {
        saveDialog->toFront (true);
        return;
    }

    // Turns the window's percentage into a scale factor, 1 at the default size or when no size is
    // supplied.
    const float size = currentSize ? (float) currentSize() / (float) EditorSettings::kDefaultSize : 1.0f;
    saveDialog = std::make_unique<SizedAlertWindow> (
        "Save Preset", "Enter preset name:", juce::MessageBoxIconType::QuestionIcon, window, size);
    saveDialog->addTextEditor ("name", "My Preset", "Name:");
    saveDialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    saveDialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    awaitSaveDialog();
}

// Runs the dialog without blocking. The last argument keeps the framework from deleting it on
// dismissal, because saveDialog owns it.
void PresetBar::awaitSaveDialog()
{
    // The result comes after the click handler has returned, possibly after the window has closed.
    saveDialog->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [this, safe = juce::Component::SafePointer<juce::Component> (window)] (int result)
                                     {
                                         // The window is tested before any member is touched,
                                         // since this object may be gone along with it.
                                         if (safe != nullptr)
                                             saveDialogClosed (result);
                                     }),
                                 false);
}

void PresetBar::saveDialogClosed (int result)
{
    if (saveDialog == nullptr)
        return;

    // 1 is the value given to the Save button; Cancel returns 0.
    if (result != 1)
    {
        saveDialog.reset();
        return;
    }

    // Reads the settings when Save is pressed, so changes made while the dialog was open are
    // included.
    juce::MemoryBlock state;
    processorRef.getLiveSettings (state);
    const auto saved = presetLibrary.save (saveDialog->getTextEditorContents ("name"), state);

    // A name or a write that fails keeps the dialog open and says why, so nothing typed is lost.
    if (saved.failed())
    {
        saveDialog->setMessage (saved.getErrorMessage());
        // Pressing the button ended the modal state, so the dialog has to enter it again with a
        // new callback.
        awaitSaveDialog();
        return;
    }

    saveDialog.reset();
    // Reads the folder again, which gives the new file its place and renumbers the others.
    loadPresetList();
}

//==============================================================================
void PresetBar::showMenu()
{
    showGlassMenu (menuButton, makePresetMenu(), &PresetBar::presetMenuChosen);
}

void PresetBar::showLayoutMenu()
{
    if (onLayoutChosen)
        showGlassMenu (layoutButton, makeLayoutMenu(), &PresetBar::layoutMenuChosen);
}

// Shared by both menus. It returns at once, and the member function passed as `chosen` runs later
// with the item's ID, or with 0 if the menu was dismissed.
void PresetBar::showGlassMenu (juce::Component& target, juce::PopupMenu menu, void (PresetBar::*chosen) (int))
{
    glassLookAndFeel.captureBackdrop();
    // The menu opens inside the window, not as a desktop window of its own, and is dismissed if
    // the window is deleted.
    const auto options =
        juce::PopupMenu::Options().withTargetComponent (&target).withParentComponent (window).withDeletionCheck (
            *window);
    menu.showMenuAsync (options,
                        [this, chosen, safe = juce::Component::SafePointer<juce::Component> (window)] (int id)
                        {
                            if (safe != nullptr)
                                (this->*chosen) (id);
                        });
}

juce::PopupMenu PresetBar::makeLayoutMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&glassLookAndFeel);
    // Without a callback the current kind is -1, which ticks nothing.
    const int current = currentLayout ? currentLayout() : -1;
    for (const int kind : { Layout51, Layout71, Layout712, Layout714 })
        menu.addItem (kFirstLayoutMenuId + kind, kLayoutNames[kind], true, kind == current);
    return menu;
}

void PresetBar::layoutMenuChosen (int itemId)
{
    // Undoes the offset added in makeLayoutMenu(): item 22 is kind 2. A dismissed menu's 0 becomes
    // -20, which the range check turns away.
    const int kind = itemId - kFirstLayoutMenuId;
    if (onLayoutChosen && juce::isPositiveAndBelow (kind, kNumLayoutKinds))
        onLayoutChosen (kind);
}

// Goes by the parameter values, not by the name last chosen, so settings that match no factory
// preset are left alone.
bool PresetBar::fitPresetToLayout (int layoutKind, bool asEdit)
{
    const auto* matching = findMatchingFactoryPreset (processorRef);
    if (matching == nullptr)
        return false;
    const auto& fitting = presetFittingLayout (*matching, layoutKind);
    // Compares addresses: getting the same table entry back means the preset already suits the
    // layout.
    if (&fitting == matching)
        return false;

    const int id = kFirstFactoryId + (int) (&fitting - kFactoryPresets);
    if (asEdit)
    {
        // The notification runs loadSelectedPreset(), which applies the preset, records the undo
        // step and calls onPresetApplied.
        presetBox.setSelectedId (id, juce::sendNotificationSync);
        return true;
    }

    // Before the user has done anything: where the window opens, not a step to undo.
    applyFactoryPreset (fitting, processorRef);
    // This path bypasses loadSelectedPreset(), so the choice, the box and the callback are handled
    // here, and the history is left out.
    processorRef.presetChoice().set ({ fitting.name, true, false });
    showPresetChoice (true);
    if (onPresetApplied)
        onPresetApplied();
    return true;
}

juce::PopupMenu PresetBar::makePresetMenu()
{
    const int id = presetBox.getSelectedId();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&glassLookAndFeel);
    if (onOpenFile)
    {
        menu.addItem (kOpenFileMenuId, juce::CharPointer_UTF8 ("Open File\xe2\x80\xa6"));
        menu.addSeparator();
    }
    addCommand (menu, kUndoMenuId, EditCommands::Command::undo);
    addCommand (menu, kRedoMenuId, EditCommands::Command::redo);
    menu.addSeparator();
    addCommand (menu, kCopySetMenuId, EditCommands::Command::copyLiveSet);
    menu.addSeparator();
    menu.addItem (kShortcutsMenuId, juce::CharPointer_UTF8 ("Shortcuts\xe2\x80\xa6"));
    // Tests whether there is a state at all, not whether it is on: headphones switched off still
    // get an item, without a tick.
    if (const auto on = headphonesState ? headphonesState() : std::nullopt)
        menu.addItem (kHeadphonesMenuId, "Headphones", true, *on);
    SizeMenu::addTo (menu, currentSize ? currentSize() : 0);
    menu.addSeparator();
    // Enabled for user presets only. No selection is 0 and factory IDs start at 1000;
    // presetMenuChosen() checks the ID again against the actual list.
    menu.addItem (kDeleteMenuId, "Delete preset", id >= 1 && id <= PresetLibrary::kMaxListed);
    return menu;
}

void PresetBar::addCommand (juce::PopupMenu& menu, int itemId, EditCommands::Command command)
{
    // The name and the availability are read as the menu is built, so they describe the processor
    // at that moment.
    juce::PopupMenu::Item item (EditCommands::nameOf (command, processorRef));
    item.itemID = itemId;
    item.isEnabled = EditCommands::isAvailable (command, processorRef);
    if (const auto key = EditCommands::keyFor (command); key.isValid())
        item.shortcutKeyDescription = KeyNames::forMenu (key);
    menu.addItem (std::move (item));
}

void PresetBar::presetMenuChosen (int itemId)
{
    const std::pair<int, EditCommands::Command> commands[] = { { kUndoMenuId, EditCommands::Command::undo },
                                                               { kRedoMenuId, EditCommands::Command::redo },
                                                               { kCopySetMenuId, EditCommands::Command::copyLiveSet } };
    for (auto [id, command] : commands)
        if (itemId == id)
        {
            EditCommands::perform (command, processorRef);
            // A command can change the mode, the live set or the preset choice, so all three are
            // shown again at once.
            showLiveSet();
            return;
        }

    if (itemId == kHeadphonesMenuId)
    {
        // Asks for the state again, as it may have changed while the menu was open, and passes on
        // its opposite.
        if (onHeadphonesChosen && headphonesState)
            if (const auto on = headphonesState())
                onHeadphonesChosen (!*on);
        return;
    }

    if (itemId == kOpenFileMenuId)
    {
        if (onOpenFile)
            onOpenFile();
        return;
    }

    if (itemId == kShortcutsMenuId)
    {
        if (onShowShortcuts)
            onShowShortcuts();
        return;
    }

    // sizeOf() gives 0 for an item that is not a size, which lets the delete item through to the
    // code below.
    if (const int percent = SizeMenu::sizeOf (itemId); percent != 0)
    {
        if (onSizeChosen)
            onSizeChosen (percent);
        return;
    }

    // Read now and not when the menu was built, because the selection may have moved since.
    const int id = presetBox.getSelectedId();
    if (itemId == kDeleteMenuId && id >= 1 && id <= (int) listedPresets.size())
    {
        presetLibrary.remove (listedPresets[(size_t) id - 1]);
        // Deleting shifts the later IDs: with three files, removing ID 2 makes the third file ID
        // 2. The list has to be rebuilt before an ID is used again.
        loadPresetList();
    }
}
} // namespace orvane
