// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/NamedComboBox.h"
#include "lookandfeel/ChevronButton.h"
#include "lookandfeel/DotsButton.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvane
{
class GlassMenuLnf;
class SimpleGainAudioProcessor;

/** The row above the panner: the preset list with its arrows, "Save" with its
    name dialog, and the dots menu (the shortcuts card, deleting a user preset).
    Presets reach the parameters as a host's restore or a user's edits would;
    the window learns of them through onPresetApplied. */
class PresetBar
{
public:
    static constexpr int kFirstFactoryId = 1000;
    static constexpr int kShortcutsMenuId = 3;
    static constexpr int kDeleteMenuId = 1;

    PresetBar (SimpleGainAudioProcessor&, GlassMenuLnf& menuLookAndFeel);
    ~PresetBar();

    /** Adds the bar's controls to the window, which also parents its dialog and menu. */
    void addTo (juce::Component& window);

    /** Places the controls in the window's design space. */
    void layOut();

    /** Rebuilds the preset list: the factory presets (one selected if the parameters match it), then the user's. */
    void loadPresetList();

    /** Opens the dialog that saves the current settings as a user preset. */
    void saveCurrentPreset();

    /** The dots button's menu, and what choosing from it does. */
    juce::PopupMenu makePresetMenu();
    void presetMenuChosen (int itemId);

    /** The factory preset selected in the list, or nullptr. */
    const FactoryPreset* selectedFactoryPreset() const;

    /** Called after a preset has been applied to the parameters. */
    std::function<void()> onPresetApplied;

    /** Called when the menu asks for the shortcuts card. */
    std::function<void()> onShowShortcuts;

    NamedComboBox presetBox;
    ChevronButton prevPresetButton { "chevron", ChevronButton::pointsLeft };
    ChevronButton nextPresetButton { "chevron", ChevronButton::pointsRight };
    juce::TextButton saveButton { "Save" };
    DotsButton menuButton { "settings" };
    std::unique_ptr<juce::AlertWindow> saveDialog;

private:
    void loadSelectedPreset();
    void stepPreset (int direction);
    void showMenu();
    void awaitSaveDialog();
    void saveDialogClosed (int result);

    SimpleGainAudioProcessor& processorRef;
    GlassMenuLnf& glassLookAndFeel;
    juce::Component* window = nullptr;
    juce::File presetDir;
    PresetLibrary presetLibrary;
    std::vector<juce::File> listedPresets; // the file of user preset ID n at index n - 1

    JUCE_DECLARE_NON_COPYABLE (PresetBar)
};
} // namespace orvane
