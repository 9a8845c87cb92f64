// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"

#include <PluginEditor.h>
#include <PluginProcessor.h>
#include <PresetFolder.h>

#include <gtest/gtest.h>

namespace
{
using orvane::EditorInternals;
using orvane::PresetBar;

/** The Headphones item of the dots menu: "on", "off" or "absent". */
juce::String headphonesItem (orvane::HalcyraAudioProcessorEditor& e)
{
    const auto menu = EditorInternals::presets (e).makePresetMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == PresetBar::kHeadphonesMenuId)
            return it.getItem().isTicked ? "on" : "off";
    return "absent";
}

std::unique_ptr<orvane::SimpleGainAudioProcessor> standaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<orvane::SimpleGainAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

/** Each test has its own HOME, so the switch remembered in one is not read by another. */
using HeadphonesMenu = PresetFolderTest;

// Only the Standalone has the item; the plug-ins' monitoring is the host's.
TEST_F (HeadphonesMenu, OnlyTheStandaloneShowsIt)
{
    orvane::SimpleGainAudioProcessor plugin;
    orvane::HalcyraAudioProcessorEditor pluginEditor (plugin);
    EXPECT_EQ (headphonesItem (pluginEditor), "absent");

    auto standalone = standaloneProcessor();
    orvane::HalcyraAudioProcessorEditor editor (*standalone);
    EXPECT_EQ (headphonesItem (editor), "on") << "no device has played yet: fewer outputs than 7.1.4 has";
}

// The user's choice is kept in the editor settings file and wins over the device's default in
// every Standalone opened after.
TEST_F (HeadphonesMenu, TheChoiceIsRemembered)
{
    {
        auto processor = standaloneProcessor();
        orvane::HalcyraAudioProcessorEditor editor (*processor);
        EditorInternals::presets (editor).presetMenuChosen (PresetBar::kHeadphonesMenuId);
        EXPECT_EQ (headphonesItem (editor), "off");
        EXPECT_FALSE (processor->headphoneMonitor()->isOn());
    }
    EXPECT_EQ (orvane::EditorSettings (orvane::EditorSettings::defaultFile()).headphones(), std::optional (false));

    auto processor = standaloneProcessor();
    orvane::HalcyraAudioProcessorEditor editor (*processor);
    EXPECT_EQ (headphonesItem (editor), "off");
    EditorInternals::presets (editor).presetMenuChosen (PresetBar::kHeadphonesMenuId);
    EXPECT_EQ (headphonesItem (editor), "on");
    EXPECT_EQ (orvane::EditorSettings (orvane::EditorSettings::defaultFile()).headphones(), std::optional (true));
}
