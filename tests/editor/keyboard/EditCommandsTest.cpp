// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"

#include <MessagePump.h>
#include <editor/keyboard/KeyNames.h>
#include <presets/FactoryPresets.h>

#include <gtest/gtest.h>

namespace
{
using orvane::EditorInternals;
using orvane::PresetBar;

// JUCE's command modifier is Ctrl on Linux and Windows and the Command key on macOS, so the tests
// press the right key on either.
constexpr auto kCommand = juce::ModifierKeys::commandModifier;
constexpr auto kShift = juce::ModifierKeys::shiftModifier;

// Calls the editor's handler directly, so no window is needed. The result tells whether the editor
// used the key; false means that it is passed on.
bool press (EditorRig& rig, int key, int modifiers)
{
    return rig.editor->keyPressed (juce::KeyPress (key, juce::ModifierKeys (modifiers), 0));
}

/** The dots menu's item with this ID, as the menu would show it now. */
juce::PopupMenu::Item menuItem (EditorRig& rig, int itemId)
{
    const auto menu = EditorInternals::presets (*rig.editor).makePresetMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == itemId)
            return it.getItem();
    // An ID that is not in the menu gives a default item with an empty text, which fails the
    // comparisons of its name.
    return {};
}

// Sets the text as if it had been typed into the slider's label and confirmed. The change is
// handled before this returns and makes one undo step.
void typeHeight (EditorRig& rig, const char* text)
{
    rig.labelOf (EditorInternals::controls (*rig.editor).heightSlider).setText (text, juce::sendNotificationSync);
}
} // namespace

TEST (EditCommands, UndoAndRedoComeFromKeysAndFromTheMenuThatNamesTheirStep)
{
    EditorRig rig;
    auto& heightSlider = EditorInternals::controls (*rig.editor).heightSlider;

    // A new editor has no history, so the item has no step to name and is disabled.
    const auto undoItem = menuItem (rig, PresetBar::kUndoMenuId);
    EXPECT_EQ (undoItem.text, "Undo");
    EXPECT_FALSE (undoItem.isEnabled);
    EXPECT_FALSE (menuItem (rig, PresetBar::kRedoMenuId).isEnabled);

    // Two steps now lie in the history, -25 to -3 and -3 to -12. The keys and the menu walk along
    // the same ones.
    typeHeight (rig, "-3");
    typeHeight (rig, "-12");
    EXPECT_EQ (menuItem (rig, PresetBar::kUndoMenuId).text, "Undo Height Level");
    EXPECT_TRUE (menuItem (rig, PresetBar::kUndoMenuId).isEnabled);
    EXPECT_TRUE (menuItem (rig, PresetBar::kUndoMenuId).shortcutKeyDescription.isNotEmpty());

    EXPECT_TRUE (press (rig, 'z', kCommand));
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -3.0f);
    EXPECT_DOUBLE_EQ (heightSlider.getValue(), -3.0) << "the slider follows at once";
    EXPECT_EQ (menuItem (rig, PresetBar::kRedoMenuId).text, "Redo Height Level");

    EXPECT_TRUE (press (rig, 'z', kCommand | kShift));
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -12.0f);

    // Two undos from -12 pass -3 and reach the starting value of -25; the two redos that follow,
    // one by key and one by menu, climb back.
    EditorInternals::presets (*rig.editor).presetMenuChosen (PresetBar::kUndoMenuId);
    EditorInternals::presets (*rig.editor).presetMenuChosen (PresetBar::kUndoMenuId);
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -25.0f);
    EXPECT_TRUE (press (rig, 'y', kCommand));
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -3.0f);
    EditorInternals::presets (*rig.editor).presetMenuChosen (PresetBar::kRedoMenuId);
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -12.0f);

    EXPECT_FALSE (press (rig, 'z', 0)) << "a plain key is the focused control's";
    // The modifiers must match exactly: Alt held as well makes it another shortcut, which the
    // editor leaves alone.
    EXPECT_FALSE (press (rig, 'z', juce::ModifierKeys::altModifier | kCommand));
}

TEST (EditCommands, TheHistoryOutlivesTheWindowAndAPresetLoadIsOneStep)
{
    EditorRig rig;
    typeHeight (rig, "-7");
    // The old editor is destroyed before the new one is built. Assigning alone would build the new
    // one first, and two editors would share the processor for a moment.
    rig.editor.reset();
    rig.editor = std::make_unique<HoldableEditor> (rig.processor);

    // The same index picks the preset in the table and, added to kFirstFactoryId, its entry in the
    // box.
    const auto& preset = orvane::kFactoryPresets[2];
    EditorInternals::presets (*rig.editor)
        .presetBox.setSelectedId (PresetBar::kFirstFactoryId + 2, juce::sendNotificationSync);
    EXPECT_EQ (menuItem (rig, PresetBar::kUndoMenuId).text, juce::String ("Undo Preset ") + preset.name);

    ASSERT_TRUE (press (rig, 'z', kCommand));
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -7.0f);
    // A single undo must put back every parameter the preset wrote. Apart from the height, none
    // had been touched before, so they return to their defaults.
    for (const auto& v : preset.values)
        if (juce::String (v.id) != "height_level")
        {
            EXPECT_FLOAT_EQ (rig.param (v.id), orvane::findParameterInfo (v.id)->defaultValue) << v.id;
        }

    // This step was made in the first window, so the history must belong to the processor and not
    // to the editor.
    ASSERT_TRUE (press (rig, 'z', kCommand));
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -25.0f);
}

TEST (EditCommands, TheABSwitchTheKeyAndTheCopyCommandFollowTheLiveSet)
{
    EditorRig rig;
    auto& bar = EditorInternals::presets (*rig.editor);
    EXPECT_FALSE (bar.abSwitch.isRightOn());
    EXPECT_EQ (menuItem (rig, PresetBar::kCopySetMenuId).text, "Copy A to B");

    typeHeight (rig, "-10");
    // The copy leaves both sets at -10, so the edit to -40 below makes B differ from A.
    bar.presetMenuChosen (PresetBar::kCopySetMenuId);
    bar.abSwitch.triggerClick();
    // triggerClick() posts the click instead of making it at once, so the message loop has to run.
    pumpMessages (50);
    EXPECT_TRUE (bar.abSwitch.isRightOn());
    EXPECT_EQ (menuItem (rig, PresetBar::kCopySetMenuId).text, "Copy B to A");

    typeHeight (rig, "-40");
    // Cleared here, so the trace below holds what the switch alone did to the parameter.
    rig.clearWrites();
    ASSERT_TRUE (press (rig, 'b', kCommand));
    EXPECT_FALSE (bar.abSwitch.isRightOn());
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -10.0f);
    EXPECT_EQ (rig.trace ("height_level"), "[v]");

    // A host's restore may bring either set live; the switch shows it by the next tick.
    juce::MemoryBlock state;
    // B is live again when the state is saved, and A when it is restored, so the restore itself
    // has to change the live set.
    ASSERT_TRUE (press (rig, 'b', kCommand));
    rig.processor.getStateInformation (state);
    ASSERT_TRUE (press (rig, 'b', kCommand));
    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    // The editor learns of a restore on its tick, so the switch is checked after one.
    rig.tick();
    EXPECT_TRUE (bar.abSwitch.isRightOn());
    EXPECT_FLOAT_EQ (rig.param ("height_level"), -40.0f);
}

TEST (EditCommands, AKeyWhoseCommandHasNothingToDoGoesOnToTheHost)
{
    EditorRig rig;
    EXPECT_FALSE (press (rig, 'z', kCommand)) << "nothing to undo";
    EXPECT_FALSE (press (rig, 'z', kCommand | kShift)) << "nothing to redo";

    typeHeight (rig, "-3");
    // Undo and redo use up the one step in both directions, so the second redo finds nothing and
    // lets the key through.
    EXPECT_TRUE (press (rig, 'z', kCommand));
    EXPECT_TRUE (press (rig, 'y', kCommand));
    EXPECT_FALSE (press (rig, 'y', kCommand));
    EXPECT_TRUE (press (rig, 'b', kCommand)) << "a switch always has something to do";
}

TEST (EditCommands, KeysAreNamedAsThePlatformNamesThem)
{
    if (orvane::KeyNames::macStyle)
        GTEST_SKIP() << "macOS keeps its symbols";

    EditorRig rig;
    EXPECT_EQ (menuItem (rig, PresetBar::kUndoMenuId).shortcutKeyDescription, "Ctrl+Z");
    EXPECT_EQ (menuItem (rig, PresetBar::kRedoMenuId).shortcutKeyDescription, "Ctrl+Shift+Z");

    using orvane::KeyNames;
    // Pairs what KeyNames builds with the text expected on the shortcuts card. Modifiers and key
    // are joined by a plus, and a key without modifiers stands alone, with no plus before it.
    const std::pair<KeyNames::Parts, const char*> cardRows[] = {
        { KeyNames::modifier (juce::ModifierKeys (juce::ModifierKeys::altModifier)), "Alt" },
        { KeyNames::modifier (juce::ModifierKeys (kCommand)), "Ctrl" },
        { KeyNames::modifier (juce::ModifierKeys (kShift)), "Shift" },
        { KeyNames::withKey (juce::ModifierKeys (kShift), "Tab"), "Shift+Tab" },
        { KeyNames::withKey (juce::ModifierKeys (kCommand), "Arrows"), "Ctrl+Arrows" },
        { KeyNames::withKey ({}, "Tab"), "Tab" },
    };
    for (const auto& [names, expected] : cardRows)
    {
        EXPECT_EQ (names.whole(), expected);
        // Symbols belong to the macOS style, so here the names must be made of words alone.
        EXPECT_TRUE (names.symbols.isEmpty()) << expected;
    }
}
