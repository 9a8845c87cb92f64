// SPDX-License-Identifier: GPL-3.0-or-later
// The preset dialog, the dots menu and the shortcuts card in a real window,
// driven by real X input. Runs under xvfb-run (see CMakeLists.txt); elsewhere it skips.
#include "EditorInternals.h"
#include "EditorRig.h"
#include "RealWindow.h"

#include <PresetFolder.h>
#include <TestOutput.h>

using namespace realwindow;

class PresetWindow : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        if (const auto why = whyNot(); why.isNotEmpty())
            GTEST_SKIP() << why;
    }

    void input (const juce::String& args)
    {
        ASSERT_TRUE (xdotool (args)) << args.toStdString();
        pumpMessages (200);
    }

    /** The menu the glass look-and-feel opened last, if it is still open. */
    static juce::Component* openMenu (orvane::HalcyraAudioProcessorEditor& e)
    {
        return orvane::EditorInternals::glassLookAndFeel (e).menuWindow.get();
    }
};

TEST_F (PresetWindow, TypeANameIntoTheSaveDialogAndConfirm)
{
    auto rig = std::make_unique<EditorRig>();
    auto& e = *rig->editor;
    show (e);
    rig->automate ("out_gain", -4.0f);

    input (moveTo (centreOf (orvane::EditorInternals::presets (e).saveButton)) + " click 1");
    ASSERT_NE (orvane::EditorInternals::presets (e).saveDialog, nullptr);
    auto* field = orvane::EditorInternals::presets (e).saveDialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);

    // A name that is a path is refused, and the dialog stays open with the reason.
    input (moveTo (centreOf (*field)) + " click 1 key ctrl+a");
    input ("type --delay 30 -- ../escape");
    input ("key Return");
    ASSERT_NE (orvane::EditorInternals::presets (e).saveDialog, nullptr) << "still open";
    EXPECT_FALSE (home.getChildFile (".config/Orvane Audio/Orvane Upmix/escape.xml").exists());
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false).isEmpty());

    input (moveTo (centreOf (*orvane::EditorInternals::presets (e).saveDialog->getTextEditor ("name"))) +
           " click 1 key ctrl+a");
    input ("type --delay 30 -- 'Film mix'");
    input ("key Return");
    EXPECT_EQ (orvane::EditorInternals::presets (e).saveDialog, nullptr);

    const auto saved = folder.getChildFile ("Film mix.xml");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (orvane::EditorInternals::presets (e).presetBox.getItemText (
                   orvane::EditorInternals::presets (e).presetBox.getNumItems() - 1),
               "Film mix");

    orvane::SimpleGainAudioProcessor restored;
    juce::MemoryBlock block;
    ASSERT_TRUE (saved.loadFileAsData (block));
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getJuceParam ("out_gain"), -4.0f);
    e.removeFromDesktop();
}

TEST_F (PresetWindow, ChooseDeletePresetFromTheDotsMenu)
{
    const auto doomed = write ("Doomed.xml", stateWith ({}));
    const auto kept = write ("Kept.xml", stateWith ({}));
    auto rig = std::make_unique<EditorRig>();
    auto& e = *rig->editor;
    show (e);
    orvane::EditorInternals::presets (e).presetBox.setSelectedId (1, juce::sendNotificationSync);

    input (moveTo (centreOf (orvane::EditorInternals::presets (e).menuButton)) + " click 1");
    auto* menu = openMenu (e);
    ASSERT_NE (menu, nullptr) << "the menu opened";

    // "Delete preset" is the last item.
    const auto bounds = menu->getScreenBounds();
    input (moveTo ({ bounds.getCentreX(), bounds.getBottom() - 16 }));
    input ("click 1");
    pumpMessages (200);

    EXPECT_FALSE (doomed.exists());
    EXPECT_TRUE (kept.exists());
    EXPECT_EQ (orvane::EditorInternals::presets (e).presetBox.getItemText (
                   orvane::EditorInternals::presets (e).presetBox.getNumItems() - 1),
               "Kept");
    e.removeFromDesktop();
}

TEST_F (PresetWindow, EscapeClosesACardOpenedAtStart)
{
    setenv ("ORVANE_SNAP_SHORTCUTS", "1", 1);
    auto rig = std::make_unique<EditorRig>();
    unsetenv ("ORVANE_SNAP_SHORTCUTS");
    auto& e = *rig->editor;
    ASSERT_NE (orvane::EditorInternals::shortcutsPanel (e), nullptr);

    show (e);
    input (moveTo (centreOf (e)) + " key Escape");
    EXPECT_EQ (orvane::EditorInternals::shortcutsPanel (e), nullptr) << "no click was needed first";
    e.removeFromDesktop();
}

TEST_F (PresetWindow, ClosingTheEditorWithTheDialogOrMenuOpenIsHarmless)
{
    auto rig = std::make_unique<EditorRig>();
    show (*rig->editor);
    input (moveTo (centreOf (orvane::EditorInternals::presets (*rig->editor).saveButton)) + " click 1");
    ASSERT_NE (orvane::EditorInternals::presets (*rig->editor).saveDialog, nullptr);
    rig.reset();
    pumpMessages (300);
    EXPECT_FALSE (folder.exists() && !folder.findChildFiles (juce::File::findFiles, false).isEmpty())
        << "nothing was saved";

    rig = std::make_unique<EditorRig>();
    show (*rig->editor);
    input (moveTo (centreOf (orvane::EditorInternals::presets (*rig->editor).menuButton)) + " click 1");
    ASSERT_NE (openMenu (*rig->editor), nullptr);
    rig.reset();
    pumpMessages (300);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu went with the editor";

    rig = std::make_unique<EditorRig>();
    show (*rig->editor);
    input (moveTo (centreOf (orvane::EditorInternals::presets (*rig->editor).presetBox)) + " click 1");
    ASSERT_NE (openMenu (*rig->editor), nullptr);
    rig.reset();
    pumpMessages (300);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the preset list went with the editor";
}

TEST_F (PresetWindow, UndoFromTheDotsMenuThenRealKeysRedoAndSwitchAB)
{
    auto rig = std::make_unique<EditorRig>();
    auto& e = *rig->editor;
    show (e);
    rig->labelOf (orvane::EditorInternals::controls (e).heightSlider).setText ("-3", juce::sendNotificationSync);

    input (moveTo (centreOf (orvane::EditorInternals::presets (e).menuButton)) + " click 1");
    auto* menu = openMenu (e);
    ASSERT_NE (menu, nullptr) << "the menu opened";
    writeTestPicture (menu->createComponentSnapshot (menu->getLocalBounds()), "dots-menu.png");

    // "Undo Height Level" is the first item.
    input ("key Down Return");
    EXPECT_FLOAT_EQ (rig->param ("height_level"), -25.0f);

    input (moveTo (centreOf (e)) + " key ctrl+shift+z");
    EXPECT_FLOAT_EQ (rig->param ("height_level"), -3.0f);
    input ("key ctrl+z");
    EXPECT_FLOAT_EQ (rig->param ("height_level"), -25.0f);
    input ("key ctrl+y");
    EXPECT_FLOAT_EQ (rig->param ("height_level"), -3.0f);

    input ("key ctrl+b");
    EXPECT_EQ (rig->processor.abCompare().live(), orvane::ABCompare::Set::b);
    EXPECT_TRUE (orvane::EditorInternals::presets (e).abSwitch.isBLive());
    writeTestPicture (e.createComponentSnapshot (e.getLocalBounds()), "editor-b-live.png");
    e.removeFromDesktop();
}
