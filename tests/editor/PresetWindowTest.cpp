// SPDX-License-Identifier: GPL-3.0-or-later
// The preset dialog, the dots menu and the shortcuts card in a real window,
// driven by real X input. Runs under xvfb-run (see CMakeLists.txt); elsewhere it skips.
#include "EditorInternals.h"
#include "EditorRig.h"
#include "RealWindow.h"

#include <PresetFolder.h>
#include <TestOutput.h>

using namespace realwindow;

// Checks the editor's preset bar, its menus and the shortcuts card by clicking and typing at a
// window on the display. A test makes an EditorRig, puts its editor at the top left of the screen
// with show(), and sends xdotool commands through input(), which also runs the message loop so
// that the events take effect. The results are then read from the editor's internals, from the
// processor's parameters and from the files in the preset folder. Windows must be shown before
// input is sent, since the pointer positions are worked out from where the components are on the
// screen.
class PresetWindow : public PresetFolderTest
{
protected:
    // A skip raised in SetUp keeps the test body from running. The base fixture is set up first,
    // so its folders exist whether or not the test is skipped.
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        if (const auto why = whyNot(); why.isNotEmpty())
            GTEST_SKIP() << why;
    }

    // The command blocks until xdotool has exited, so its events are handled in the 200 ms of
    // message loop that follow. A failed assertion here leaves this helper but not the test that
    // called it.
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
    // The processor and the editor live in the rig, so `e` is valid for as long as the rig is.
    auto rig = std::make_unique<EditorRig>();
    auto& e = *rig->editor;
    show (e);
    // Gives the preset a value to be recognised by when the file is loaded again at the end.
    rig->automate ("out_gain", -4.0f);

    // xdotool takes several commands in one call, so this becomes "mousemove X Y click 1".
    input (moveTo (centreOf (orvane::EditorInternals::presets (e).saveButton)) + " click 1");
    ASSERT_NE (orvane::EditorInternals::presets (e).saveDialog, nullptr);
    auto* field = orvane::EditorInternals::presets (e).saveDialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);

    // A name that is a path is refused, and the dialog stays open with the reason.
    input (moveTo (centreOf (*field)) + " click 1 key ctrl+a");
    // The two dashes end xdotool's options, so what follows is typed as text.
    input ("type --delay 30 -- ../escape");
    input ("key Return");
    ASSERT_NE (orvane::EditorInternals::presets (e).saveDialog, nullptr) << "still open";
    // A path could slip through in two ways: as a file outside the preset folder, or as one inside
    // it under an altered name. Both are ruled out.
    EXPECT_FALSE (home.getChildFile (".config/Orvane Audio/Orvane Upmix/escape.xml").exists());
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false).isEmpty());

    // The field is looked up again, so the step does not rely on the refusal having kept the same
    // field. Ctrl+A selects the refused text, and the new name replaces it.
    input (moveTo (centreOf (*orvane::EditorInternals::presets (e).saveDialog->getTextEditor ("name"))) +
           " click 1 key ctrl+a");
    // The command goes through a shell, which would split the name at its space without the
    // quotes.
    input ("type --delay 30 -- 'Film mix'");
    input ("key Return");
    EXPECT_EQ (orvane::EditorInternals::presets (e).saveDialog, nullptr);

    const auto saved = folder.getChildFile ("Film mix.xml");
    ASSERT_TRUE (saved.existsAsFile());
    // Item indexes start at 0, so the count less one is the last entry, where the new preset is
    // expected.
    EXPECT_EQ (orvane::EditorInternals::presets (e).presetBox.getItemText (
                   orvane::EditorInternals::presets (e).presetBox.getNumItems() - 1),
               "Film mix");

    // A saved preset holds a processor's whole state, so a second processor can load the file's
    // bytes as a host would hand them over.
    orvane::SimpleGainAudioProcessor restored;
    juce::MemoryBlock block;
    ASSERT_TRUE (saved.loadFileAsData (block));
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getJuceParam ("out_gain"), -4.0f);
    e.removeFromDesktop();
}

TEST_F (PresetWindow, ChooseDeletePresetFromTheDotsMenu)
{
    // Both files are written before the editor is made, so its list has them from the start.
    const auto doomed = write ("Doomed.xml", stateWith ({}));
    const auto kept = write ("Kept.xml", stateWith ({}));
    auto rig = std::make_unique<EditorRig>();
    auto& e = *rig->editor;
    show (e);
    // ID 1 has to be "Doomed", the preset that the checks below expect to be gone. The synchronous
    // notification makes it the current one before the menu is opened.
    orvane::EditorInternals::presets (e).presetBox.setSelectedId (1, juce::sendNotificationSync);

    input (moveTo (centreOf (orvane::EditorInternals::presets (e).menuButton)) + " click 1");
    auto* menu = openMenu (e);
    ASSERT_NE (menu, nullptr) << "the menu opened";

    // "Delete preset" is the last item.
    const auto bounds = menu->getScreenBounds();
    // 16 pixels above the bottom edge falls inside the last item. The move and the click are sent
    // apart, so that the menu has seen the pointer arrive before the button goes down.
    input (moveTo ({ bounds.getCentreX(), bounds.getBottom() - 16 }));
    input ("click 1");
    // The chosen command runs after the menu has closed; with the wait in input() it gets 400 ms
    // in all.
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
    // The variable is set just while the editor is built, so the editors made later in this
    // process do not open the card too.
    setenv ("ORVANE_SNAP_SHORTCUTS", "1", 1);
    auto rig = std::make_unique<EditorRig>();
    unsetenv ("ORVANE_SNAP_SHORTCUTS");
    auto& e = *rig->editor;
    ASSERT_NE (orvane::EditorInternals::shortcutsPanel (e), nullptr);

    show (e);
    // The pointer is moved but not clicked: a click could give the card the focus and hide that
    // Escape did not work without it.
    input (moveTo (centreOf (e)) + " key Escape");
    EXPECT_EQ (orvane::EditorInternals::shortcutsPanel (e), nullptr) << "no click was needed first";
    e.removeFromDesktop();
}

// Three rounds destroy the editor with something open over it: the save dialog, the dots menu and
// the preset list. The message loop runs after each, so a callback still queued for the old editor
// would be delivered then and show itself as a crash.
TEST_F (PresetWindow, ClosingTheEditorWithTheDialogOrMenuOpenIsHarmless)
{
    auto rig = std::make_unique<EditorRig>();
    show (*rig->editor);
    input (moveTo (centreOf (orvane::EditorInternals::presets (*rig->editor).saveButton)) + " click 1");
    ASSERT_NE (orvane::EditorInternals::presets (*rig->editor).saveDialog, nullptr);
    rig.reset();
    pumpMessages (300);
    // A preset folder that was never made is as good as an empty one.
    EXPECT_FALSE (folder.exists() && !folder.findChildFiles (juce::File::findFiles, false).isEmpty())
        << "nothing was saved";

    rig = std::make_unique<EditorRig>();
    show (*rig->editor);
    input (moveTo (centreOf (orvane::EditorInternals::presets (*rig->editor).menuButton)) + " click 1");
    ASSERT_NE (openMenu (*rig->editor), nullptr);
    rig.reset();
    pumpMessages (300);
    // dismissAllActiveMenus() returns true if it found a menu to close, so false means that none
    // outlived the editor.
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
    // Typing in the slider's label makes one undo step, from -25 to -3.
    rig->labelOf (orvane::EditorInternals::controls (e).heightSlider).setText ("-3", juce::sendNotificationSync);

    input (moveTo (centreOf (orvane::EditorInternals::presets (e).menuButton)) + " click 1");
    auto* menu = openMenu (e);
    ASSERT_NE (menu, nullptr) << "the menu opened";
    writeTestPicture (menu->createComponentSnapshot (menu->getLocalBounds()), "dots-menu.png");

    // "Undo Height Level" is the first item.
    input ("key Down Return");
    EXPECT_FLOAT_EQ (rig->param ("height_level"), -25.0f);

    // Redo has two shortcuts. The height goes to -3 with Ctrl+Shift+Z, back to -25 with Ctrl+Z and
    // to -3 again with Ctrl+Y.
    input (moveTo (centreOf (e)) + " key ctrl+shift+z");
    EXPECT_FLOAT_EQ (rig->param ("height_level"), -3.0f);
    input ("key ctrl+z");
    EXPECT_FLOAT_EQ (rig->param ("height_level"), -25.0f);
    input ("key ctrl+y");
    EXPECT_FLOAT_EQ (rig->param ("height_level"), -3.0f);

    input ("key ctrl+b");
    // The processor's live set and the switch on the bar are checked apart, since either could
    // change without the other.
    EXPECT_EQ (rig->processor.abCompare().live(), orvane::ABCompare::Set::b);
    EXPECT_TRUE (orvane::EditorInternals::presets (e).abSwitch.isRightOn());
    writeTestPicture (e.createComponentSnapshot (e.getLocalBounds()), "editor-b-live.png");
    e.removeFromDesktop();
}

TEST_F (PresetWindow, ChooseASizeFromTheDotsMenu)
{
    auto rig = std::make_unique<EditorRig>();
    auto& e = *rig->editor;
    show (e);

    // The menu window has one child per item, separators too.
    const int sizeItem = [&]
    {
        int i = 0;
        // The menu is kept in a variable because the iterator refers to its items while it runs.
        const auto dots = orvane::EditorInternals::presets (e).makePresetMenu();
        // The iterator does not go down into submenus, so `i` counts the same items as the
        // window's children.
        for (juce::PopupMenu::MenuItemIterator it (dots); it.next(); ++i)
            if (it.getItem().text == "Size")
                return i;
        // openSizeMenu() turns -1 into a null result, and the test then stops at an assertion.
        return -1;
    }();

    // Opens the dots menu and the "Size" submenu under it; returns the submenu.
    const auto openSizeMenu = [&]() -> juce::Component*
    {
        input (moveTo (centreOf (orvane::EditorInternals::presets (e).menuButton)) + " click 1");
        auto* menu = openMenu (e);
        if (menu == nullptr || sizeItem < 0 || menu->getNumChildComponents() <= sizeItem)
            return nullptr;
        // Resting the pointer on the item opens its submenu after a short delay, hence the longer
        // wait.
        input (moveTo (centreOf (*menu->getChildComponent (sizeItem))));
        pumpMessages (300);
        auto* sub = openMenu (e);
        // openMenu() gives the menu opened last. If that is still the dots menu, the submenu did
        // not open.
        return sub != menu ? sub : nullptr;
    };
    const auto screenshot = [&] (const juce::String& name)
    {
        // Menus and dialogs are windows of their own, which a snapshot of the editor would leave
        // out, so the screen itself is captured. The crop starts at +0+0 because show() put the
        // editor there. An older picture is deleted first, so that a failed capture cannot pass
        // for a new one.
        const auto shot = testOutputFolder().getChildFile (name);
        shot.deleteFile();
        const auto area = e.getScreenBounds();
        EXPECT_EQ (std::system (("import -window root -crop " + juce::String (area.getWidth()) + "x" +
                                 juce::String (area.getHeight()) + "+0+0 " + shot.getFullPathName().quoted())
                                    .toRawUTF8()),
                   0);
    };

    // The sizes stand in the submenu in rising order, so item 0 is 75, item 1 is 100 and item 2 is
    // 125 per cent.
    for (auto [item, percent] : { std::pair { 2, 125 }, std::pair { 1, 100 }, std::pair { 0, 75 } })
    {
        SCOPED_TRACE (percent);
        auto* sizes = openSizeMenu();
        ASSERT_NE (sizes, nullptr) << "the submenu opened";
        ASSERT_EQ (sizes->getNumChildComponents(), 5);
        EXPECT_TRUE (e.getScreenBounds().contains (sizes->getScreenBounds())) << "the submenu fits the window";
        input (moveTo (centreOf (*sizes->getChildComponent (item))) + " click 1");
        pumpMessages (200);
        EXPECT_EQ (e.getSizePercent(), percent);
        // The editor is 888 pixels wide at 100 per cent, which gives 1110 at 125 and 666 at 75.
        EXPECT_EQ (e.getScreenBounds().getWidth(), juce::roundToInt (888 * percent / 100.0f));

        // The menu again, with its submenu open over the resized window, for the eye.
        sizes = openSizeMenu();
        ASSERT_NE (sizes, nullptr);
        EXPECT_TRUE (e.getScreenBounds().contains (sizes->getScreenBounds()));
        screenshot ("editor-size-" + juce::String (percent) + "-menu.png");
        // One Escape for the submenu and one for the menu under it. dismissAllActiveMenus() closes
        // what may be left, so that the next click reaches the editor.
        input ("key Escape");
        input ("key Escape");
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (200);

        // The preset list, whose items take their height from the list box.
        input (moveTo (centreOf (orvane::EditorInternals::presets (e).presetBox)) + " click 1");
        auto* list = openMenu (e);
        ASSERT_NE (list, nullptr);
        EXPECT_TRUE (e.getScreenBounds().contains (list->getScreenBounds()));
        screenshot ("editor-size-" + juce::String (percent) + "-presets.png");
        input ("key Escape");
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages (200);
    }

    // The save dialog grows with the window, centred over it.
    auto& dialog = orvane::EditorInternals::presets (e).saveDialog;
    // Filled in the pass at 100 per cent, which therefore has to come first in the list; the other
    // sizes are measured against it.
    juce::Rectangle<int> standardDialog;
    for (const int percent : { 100, 125, 75 })
    {
        SCOPED_TRACE (percent);
        e.showAtSize (percent);
        pumpMessages (200);
        input (moveTo (centreOf (orvane::EditorInternals::presets (e).saveButton)) + " click 1");
        ASSERT_NE (dialog, nullptr);
        const auto area = dialog->getScreenBounds();
        if (percent == 100)
            standardDialog = area;
        // A dialog 400 pixels wide at 100 per cent would have to be 500 at 125 and 300 at 75, give
        // or take 2 pixels for rounding.
        EXPECT_NEAR (area.getWidth(), standardDialog.getWidth() * percent / 100, 2);
        EXPECT_NEAR (area.getHeight(), standardDialog.getHeight() * percent / 100, 2);
        EXPECT_TRUE (e.getScreenBounds().contains (area));
        EXPECT_LE ((area.getCentre() - e.getScreenBounds().getCentre()).getDistanceFromOrigin(), 2);
        screenshot ("editor-size-" + juce::String (percent) + "-save.png");
        // `dialog` refers to the bar's own pointer, so this closes the dialog without saving and
        // leaves the bar ready to open the next one.
        dialog.reset();
        pumpMessages (200);
    }
    e.removeFromDesktop();

    // The loop above ended at 75. The first rig is still alive here, so the size must have been
    // stored before its editor is destroyed.
    EXPECT_EQ (EditorRig().editor->getSizePercent(), 75) << "remembered";
}
