// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "editor/keyboard/EditCommands.h"
#include "editor/keyboard/NamedComboBox.h"
#include "lookandfeel/CaptionButton.h"
#include "lookandfeel/ChevronButton.h"
#include "lookandfeel/DotsButton.h"
#include "lookandfeel/SwitchButton.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetLibrary.h"
#include "processor/PresetChoice.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvane
{
class GlassMenuLnf;
class SimpleGainAudioProcessor;

/** The row above the panner: the preset list with its arrows, "Save" with its
    name dialog, the Matrix | Spectral and A | B switches, and the dots menu (undo and redo, copying
    between A and B, the shortcuts card, the window's size, deleting a user
    preset; in the Standalone also opening a file to play and Headphones). In the Standalone the
    layout caption beside the switches opens a choice of layouts.
    Presets reach the parameters as a host's restore or a user's edits would;
    the window learns of them through onPresetApplied. */
class PresetBar
{
public:
    static constexpr int kFirstFactoryId = 1000;
    static constexpr int kShortcutsMenuId = 3;
    static constexpr int kDeleteMenuId = 1;
    static constexpr int kUndoMenuId = 10;
    static constexpr int kRedoMenuId = 11;
    static constexpr int kCopySetMenuId = 12;
    static constexpr int kHeadphonesMenuId = 13;
    static constexpr int kOpenFileMenuId = 14;
    static constexpr int kFirstLayoutMenuId = 20; // plus the layout kind

    PresetBar (SimpleGainAudioProcessor&, GlassMenuLnf& menuLookAndFeel);
    ~PresetBar();

    /** Adds the bar's controls to the window, which also parents its dialog and menu. */
    void addTo (juce::Component& window);

    /** Places the controls in the window's design space. */
    void layOut();

    /** Rebuilds the preset list, the factory presets and then the user's, with the factory preset
        selected that the parameters match, if any. */
    void loadPresetList();

    /** Opens the dialog that saves the current settings as a user preset. */
    void saveCurrentPreset();

    /** The dots button's menu, and what choosing from it does. */
    juce::PopupMenu makePresetMenu();
    void presetMenuChosen (int itemId);

    /** Brings the mode and A | B switches and the selected preset up to date with the set that is live. */
    void showLiveSet();

    /** The factory preset the live set came from, which a pair's reset returns to, or nullptr. */
    const FactoryPreset* selectedFactoryPreset();

    /** Called after a preset has been applied to the parameters. */
    std::function<void()> onPresetApplied;

    /** The window's size in percent, ticked in the menu, and what choosing a size does. */
    std::function<int()> currentSize;
    std::function<void (int percent)> onSizeChosen;

    /** Called when the menu asks for the shortcuts card. */
    std::function<void()> onShowShortcuts;

    /** The Standalone's file player: what "Open File…" does; none hides the item (the plug-ins). */
    std::function<void()> onOpenFile;

    /** The Standalone's layout choice, which the caption opens: the layout kind ticked, and what
        choosing one does; none leaves the caption a caption (the plug-ins, whose host chooses). */
    std::function<int()> currentLayout;
    std::function<void (int layoutKind)> onLayoutChosen;

    /** The caption's menu: 5.1, 7.1, 7.1.2 and 7.1.4, the current one ticked, and what choosing from it does. */
    juce::PopupMenu makeLayoutMenu();
    void layoutMenuChosen (int itemId);

    /** Where the live set is a factory preset made for another layout, loads the one of its kind made
        for `layoutKind`, as one undo step if `asEdit`. True if it loaded one. */
    bool fitPresetToLayout (int layoutKind, bool asEdit);

    /** The Standalone's headphone switch as the menu ticks it; none hides the item (the plug-ins). */
    std::function<std::optional<bool>()> headphonesState;
    std::function<void (bool on)> onHeadphonesChosen;

    NamedComboBox presetBox;
    ChevronButton prevPresetButton { "chevron", ChevronButton::pointsLeft };
    ChevronButton nextPresetButton { "chevron", ChevronButton::pointsRight };
    juce::TextButton saveButton { "Save" };
    SwitchButton modeSwitch { "Upmix mode", "Matrix", "Spectral" };
    SwitchButton abSwitch { "A/B", "A", "B" };
    DotsButton menuButton { "settings" };
    CaptionButton layoutButton { "Layout" };
    std::unique_ptr<juce::AlertWindow> saveDialog;

private:
    void loadSelectedPreset();
    void stepPreset (int direction);
    void showMenu();
    void showLayoutMenu();
    /** Opens `menu` under `target` in the glass look; `chosen` hears the item, if the window is still there. */
    void showGlassMenu (juce::Component& target, juce::PopupMenu menu, void (PresetBar::*chosen) (int));
    void awaitSaveDialog();
    void saveDialogClosed (int result);
    void addCommand (juce::PopupMenu&, int itemId, EditCommands::Command);
    void showPresetChoice (bool always);
    int itemIdOf (const PresetChoice::Choice&) const;

    SimpleGainAudioProcessor& processorRef;
    juce::RangedAudioParameter* const upmixMode; // looked up once: the switch follows it every tick
    GlassMenuLnf& glassLookAndFeel;
    juce::Component* window = nullptr;
    juce::File presetDir;
    PresetLibrary presetLibrary;
    std::vector<juce::File> listedPresets; // the file of user preset ID n at index n - 1
    std::uint32_t shownChoice = 0; // the preset choice's change count when last shown

    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
} // namespace orvane
