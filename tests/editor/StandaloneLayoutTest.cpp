// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "StandaloneProcessor.h"

#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <PresetFolder.h>

#include <gtest/gtest.h>

namespace
{
using orvane::EditorInternals;
using orvane::PresetBar;

/** The caption's menu as text: "5.1 7.1 7.1.2 [7.1.4]", the ticked one in brackets. */
juce::String layoutMenu (orvane::HalcyraAudioProcessorEditor& e)
{
    juce::StringArray items;
    // Built afresh on each call, so the tick shows the layout in use now. The variable keeps the
    // items alive for the iterator.
    const auto menu = EditorInternals::presets (e).makeLayoutMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isTicked ? "[" + it.getItem().text + "]" : it.getItem().text);
    return items.joinIntoString (" ");
}

// Hands the bar the ID that a click in the layout menu would give, without opening the menu. The
// IDs follow on from kFirstLayoutMenuId in the order of the layout constants.
void choose (orvane::HalcyraAudioProcessorEditor& e, int layoutKind)
{
    EditorInternals::presets (e).layoutMenuChosen (PresetBar::kFirstLayoutMenuId + layoutKind);
}

// The text the user sees in the box. It can differ from what the parameters hold, so the tests
// below compare those separately.
juce::String shownPreset (orvane::HalcyraAudioProcessorEditor& e)
{
    return EditorInternals::presets (e).presetBox.getText();
}
} // namespace

/** Each test has its own HOME, so the layout remembered in one is not read by another. */
using StandaloneLayout = PresetFolderTest;

TEST_F (StandaloneLayout, TheCaptionChoosesALayoutThatIsPlayedAndRemembered)
{
    {
        // The inner block destroys the editor and the processor at its end, so what is read
        // afterwards comes from the settings and not from a live object.
        auto processor = preparedStandaloneProcessor();
        orvane::HalcyraAudioProcessorEditor editor (*processor);
        EXPECT_TRUE (EditorInternals::presets (editor).layoutButton.isVisible());
        EXPECT_EQ (layoutMenu (editor), "5.1 7.1 7.1.2 [7.1.4]");

        choose (editor, orvane::Layout51);
        EXPECT_EQ (layoutMenu (editor), "[5.1] 7.1 7.1.2 7.1.4");
        // The channel counts are the sums of the layout's name: 5.1 has 6, 7.1.2 has 10 and 7.1.4
        // has 12.
        EXPECT_EQ (processor->getTotalNumOutputChannels(), 6);
        EXPECT_EQ (processor->routing().layoutKind, orvane::Layout51);

        // The framework's player sets the buses by the device's channels before each start.
        processor->setPlayConfigDetails (2, 8, 48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        // The device offered 8 outputs, but the layout the user chose wins and the count stays at
        // 6.
        EXPECT_EQ (processor->getTotalNumOutputChannels(), 6);

        choose (editor, orvane::Layout712);
        EXPECT_EQ (processor->getTotalNumOutputChannels(), 10);
    }
    EXPECT_EQ (orvane::EditorSettings (orvane::EditorSettings::defaultFile()).layout(),
               std::optional (orvane::Layout712));

    // A second start in the same HOME: the remembered 7.1.2 must reach both the menu's tick and
    // the routing.
    auto processor = preparedStandaloneProcessor();
    orvane::HalcyraAudioProcessorEditor editor (*processor);
    EXPECT_EQ (layoutMenu (editor), "5.1 7.1 [7.1.2] 7.1.4");
    EXPECT_EQ (processor->routing().layoutKind, orvane::Layout712);
}

TEST_F (StandaloneLayout, ThePresetShownFitsTheLayout)
{
    auto processor = preparedStandaloneProcessor();
    orvane::HalcyraAudioProcessorEditor editor (*processor);
    // A first start at 7.1.4, not the list's first preset, and nothing to undo.
    EXPECT_EQ (shownPreset (editor), "7.1.4 Speakers + Keep L/R");
    // The preset picked at the start is not recorded as an edit, or the user's first undo would
    // take it away.
    EXPECT_FALSE (processor->editHistory().canUndo());

    struct Case
    {
        int layout;
        const char* before;
        const char* after;
    };
    // The rows run in order on one processor, so each begins in the layout the row before it left.
    // The last row shows that 7.1.2 is served by the 7.1.4 preset.
    for (const auto& c : { Case { orvane::Layout51, "7.1.4 Speakers + Keep L/R", "5.1 Speakers + Keep L/R" },
                           Case { orvane::Layout71, "5.1 Speakers", "7.1.4 Speakers" },
                           Case { orvane::Layout51, "Spectral 7.1.4", "Spectral 5.1" },
                           Case { orvane::Layout71, "Spectral 5.1", "Spectral 7.1" },
                           Case { orvane::Layout712, "Spectral 7.1", "Spectral 7.1.4" } })
    {
        SCOPED_TRACE (juce::String (c.before) + " to " + orvane::kLayoutNames[c.layout]);
        // Sets the row's starting preset on the processor itself, not through the box.
        orvane::applyFactoryPreset (*orvane::findFactoryPreset (c.before), *processor);
        choose (editor, c.layout);
        EXPECT_EQ (shownPreset (editor), c.after);
        // The parameters must match the preset as well, not just the name in the box.
        EXPECT_EQ (orvane::findMatchingFactoryPreset (*processor), orvane::findFactoryPreset (c.after));
    }

    // The layout's preset is one undo step; settings of the user's own stay as they are.
    processor->editHistory().undo();
    // One undo takes back what choosing 7.1.2 did to the settings, so the last row's starting
    // preset is back.
    EXPECT_EQ (orvane::findMatchingFactoryPreset (*processor), orvane::findFactoryPreset ("Spectral 7.1"));
    // The changed weight makes the settings the user's own, so the next change of layout must not
    // load a preset over them.
    processor->setJuceParam ("weight-C", -3.0f);
    choose (editor, orvane::Layout51);
    EXPECT_FLOAT_EQ (processor->getJuceParam ("weight-C"), -3.0f);
    EXPECT_EQ (processor->getJuceParam ("upmix_mode"), 1.0f);
}

TEST_F (StandaloneLayout, ASavedSessionAndThePlugInsKeepTheirPreset)
{
    const auto saved = stateWith ({});
    auto processor = preparedStandaloneProcessor();
    // The state is restored before the editor is made, as with a reopened session. The first-start
    // choice of a 7.1.4 preset, seen in the test above, must not replace it.
    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    orvane::HalcyraAudioProcessorEditor editor (*processor);
    EXPECT_EQ (shownPreset (editor), "5.1 Speakers + Keep L/R");

    // preparedStandaloneProcessor() puts the wrapper type back to undefined, so this processor is
    // not taken for the Standalone's. It has no layout button and keeps its 12 outputs.
    orvane::SimpleGainAudioProcessor plugin;
    orvane::HalcyraAudioProcessorEditor pluginEditor (plugin);
    EXPECT_EQ (shownPreset (pluginEditor), "5.1 Speakers + Keep L/R");
    EXPECT_FALSE (EditorInternals::presets (pluginEditor).layoutButton.isVisible());
    EXPECT_EQ (plugin.getTotalNumOutputChannels(), 12);
}
