// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"

#include <MessagePump.h>
#include <PresetFolder.h>
#include <editor/panner/PannerSourceHandle.h>
#include <presets/FactoryPresets.h>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace
{
// Absolute slack in each parameter's own unit. Tests use EXPECT_EQ instead where the exact value
// must come back.
constexpr float kTolerance = 1.0e-4f;

// Writes the preset straight to the processor, bypassing the preset box, so the caller must then
// refresh the list or set the selection itself. The index is a position in kFactoryPresets and is
// not range-checked; index 2 is the item with ID 1002.
void applyFactory (orvane::SimpleGainAudioProcessor& p, int index)
{
    // Parameters the preset does not list keep their present values.
    for (const auto& v : orvane::kFactoryPresets[index].values)
        p.setJuceParam (v.id, v.value);
}

// Gives each item as "text#id", so that one string comparison checks the order, the names and the
// IDs together. Separators and headings do not appear, since getNumItems() does not count them.
juce::StringArray itemTexts (const juce::ComboBox& box)
{
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i) + "#" + juce::String (box.getItemId (i)));
    return texts;
}
} // namespace

// Drives the preset bar of a real editor against preset files written into the test's own home
// folder. Factory presets have the IDs 1000 plus their index, user presets count from 1 in list
// order, and 0 means that nothing is selected.
class EditorPresets : public PresetFolderTest
{
protected:
    // Preset files must be written before this call, because the list is filled while the editor
    // opens. The rig registers itself as a parameter listener by address, so it is handed over by
    // pointer and stays where it is.
    std::unique_ptr<EditorRig> open()
    {
        auto rig = std::make_unique<EditorRig>();
        rig->tick();
        return rig;
    }
};

TEST_F (EditorPresets, ListsFactoryThenUserPresetsAndSelectsAMatchingFactoryPreset)
{
    // Written in the order b, A but expected as A#1 and b#2, so the list goes by name and not by
    // the order of creation.
    write ("b.xml", stateWith ({}));
    write ("A.xml", stateWith ({}));

    EditorRig rig;
    // The box is not told of these values. Only the loadPresetList() below can find that they
    // match "7.1.4 Speakers".
    applyFactory (rig.processor, 2);
    rig.automate ("out_gain", -5.0f);
    orvane::EditorInternals::presets (*rig.editor).loadPresetList();

    auto& box = orvane::EditorInternals::presets (*rig.editor).presetBox;
    EXPECT_EQ (itemTexts (box).joinIntoString ("|"),
               "5.1 Speakers#1000|5.1 Speakers + Keep L/R#1001|7.1.4 Speakers#1002|7.1.4 Speakers + Keep L/R#1003|"
               "Spectral 5.1#1004|Spectral 7.1#1005|Spectral 7.1.4#1006|A#1|b#2");
    EXPECT_EQ (box.getSelectedId(), 1002) << "the output gain is not part of a preset";

    // The preset holds -8 dB here, so this single value breaks the match. The refreshed list must
    // then drop the old selection and not leave 1002 showing.
    rig.automate ("weight-C", -20.0f);
    orvane::EditorInternals::presets (*rig.editor).loadPresetList();
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getText(), "");
}

TEST_F (EditorPresets, OpeningTheEditorCreatesNoFolder)
{
    EditorRig rig;
    EXPECT_FALSE (home.getChildFile (".config").exists()) << "only a save makes the preset folder";
    // Without a folder the list still holds the factory presets, and nothing else.
    EXPECT_EQ (orvane::EditorInternals::presets (*rig.editor).presetBox.getNumItems(), orvane::kNumFactoryPresets);
}

TEST_F (EditorPresets, LoadingAPresetSetsEveryParameterItHolds)
{
    // The only user file, so it gets ID 1. Its out_gain of -7 differs from the -2 automated below,
    // which shows which of the two is in force after each load.
    write ("Loud.xml", stateWith ({ { "out_gain", -7.0f }, { "ui_spread", 20.0f }, { "weight-LsRs", -15.0f } }));
    auto rig = open();
    auto& box = orvane::EditorInternals::presets (*rig->editor).presetBox;
    rig->automate ("out_gain", -2.0f);

    // The synchronous notification runs the load before this call returns, so the parameters can
    // be read at once without pumping messages.
    box.setSelectedId (1000, juce::sendNotificationSync);
    EXPECT_EQ (rig->param ("ui_spread"), 0.0f);
    EXPECT_EQ (rig->param ("keep_LR"), 0.0f);
    EXPECT_EQ (rig->param ("out_gain"), -2.0f) << "a factory preset keeps the output gain";

    // Unlike a factory preset, a user preset holds the output gain, so -2 is replaced by -7.
    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_NEAR (rig->param ("out_gain"), -7.0f, kTolerance);
    EXPECT_NEAR (rig->param ("ui_spread"), 20.0f, kTolerance);
    EXPECT_NEAR (rig->param ("weight-LsRs"), -15.0f, kTolerance);
    // No tick() runs between the selection and this read, so the slider does not owe its value to
    // the timer callback.
    EXPECT_NEAR (orvane::EditorInternals::controls (*rig->editor).outGainSlider.getValue(), -7.0, kTolerance)
        << "the controls follow at once";
}

TEST_F (EditorPresets, AnOldPresetIsMigratedToBaseValues)
{
    // Saved before base values: the pair values are the effective ones under a spread of 30.
    const juce::String xml =
        "<PARAMETERS><PARAM id=\"ui_spread\" value=\"30\"/><PARAM id=\"Correl-LR\" value=\"0.5\"/></PARAMETERS>";
    // Packs the XML into the binary form in which JUCE processors save their state, which is what
    // write() is given here.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    write ("Old.xml", block);

    auto rig = open();
    orvane::EditorInternals::presets (*rig->editor).presetBox.setSelectedId (1, juce::sendNotificationSync);
    // The saved 0.5 already includes the spread of 30. The parameter must therefore take the base
    // value that yields 0.5 once the spread is applied; storing 0.5 itself would apply the spread
    // twice.
    EXPECT_NEAR (rig->param ("Correl-LR"), orvane::baseCorrelationFor (0.5f, 30.0f), kTolerance);
    // A correlation of 0.5 reads as -90 on this slider.
    EXPECT_NEAR (orvane::EditorInternals::controls (*rig->editor).rowLR.correlSlider.getValue(), -90.0, 0.5)
        << "the effective value is what was saved";
}

TEST_F (EditorPresets, ListedNamesThatLookLikePathsLoadTheirOwnFile)
{
    // On Unix, JUCE takes a path that begins with "~" as absolute, so finding this file by passing
    // its listed name to getChildFile() would lead out of the preset folder.
    write ("~old.xml", stateWith ({ { "out_gain", -11.0f } }));
    // The leading dot makes this a hidden file, and without its extension it would have an empty
    // name. Its gain differs from the other file's, so loading the wrong one would show.
    write (".xml", stateWith ({ { "out_gain", -13.0f } }));
    auto rig = open();

    // Cuts off everything up to the last factory item, ID 1006, which leaves the user presets
    // alone to compare.
    EXPECT_EQ (itemTexts (orvane::EditorInternals::presets (*rig->editor).presetBox)
                   .joinIntoString ("|")
                   .fromLastOccurrenceOf ("1006|", false, false),
               "~old#1")
        << "hidden files are not listed";
    orvane::EditorInternals::presets (*rig->editor).presetBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_NEAR (rig->param ("out_gain"), -11.0f, kTolerance);
}

TEST_F (EditorPresets, PreviousAndNextWrapAroundTheList)
{
    write ("Mine.xml", stateWith ({}));
    auto rig = open();
    auto& e = *rig->editor;
    // Moves the settings away from every preset in the list, so that the refresh leaves nothing
    // selected. The first click below depends on that state.
    rig->automate ("weight-C", -30.0f);
    orvane::EditorInternals::presets (e).loadPresetList();
    ASSERT_EQ (orvane::EditorInternals::presets (e).presetBox.getSelectedId(), 0);

    // triggerClick() only posts a message; the click takes effect while pumpMessages() runs, so
    // the selection must not be read before that.
    orvane::EditorInternals::presets (e).prevPresetButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (orvane::EditorInternals::presets (e).presetBox.getSelectedId(), 1)
        << "previous with nothing selected takes the last item";
    // The buttons step by position and not by ID: "Mine" has the lowest ID, 1, but is the last
    // item, so the next one is 1000 at the top.
    orvane::EditorInternals::presets (e).nextPresetButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (orvane::EditorInternals::presets (e).presetBox.getSelectedId(), 1000)
        << "next on the last takes the first";
    EXPECT_NEAR (rig->param ("weight-C"), -8.0f, kTolerance) << "and loads it";
    orvane::EditorInternals::presets (e).prevPresetButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ (orvane::EditorInternals::presets (e).presetBox.getSelectedId(), 1);
}

TEST_F (EditorPresets, DeleteIsOfferedForUserPresetsOnlyAndDeletesThatFile)
{
    const auto mine = write ("Mine.xml", stateWith ({}));
    const auto other = write ("Other.xml", stateWith ({}));
    auto rig = open();
    auto& e = *rig->editor;

    // Builds the menu anew on each call, so the answer reflects the selection of that moment.
    const auto deleteEnabled = [&]
    {
        // The iterator keeps a reference: the menu must outlive the loop.
        const auto menu = orvane::EditorInternals::presets (e).makePresetMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == orvane::PresetBar::kDeleteMenuId)
                return it.getItem().isEnabled;
        // A menu without the item counts as not offering it.
        return false;
    };

    orvane::EditorInternals::presets (e).presetBox.setSelectedId (1000, juce::sendNotificationSync);
    EXPECT_FALSE (deleteEnabled());
    // Clears the box without loading anything, to check the state in which no preset is selected.
    orvane::EditorInternals::presets (e).presetBox.setSelectedId (0, juce::dontSendNotification);
    EXPECT_FALSE (deleteEnabled());

    orvane::EditorInternals::presets (e).presetBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (deleteEnabled());
    // Passes the menu's result on directly, as if the item had been picked, so no popup has to be
    // open.
    orvane::EditorInternals::presets (e).presetMenuChosen (orvane::PresetBar::kDeleteMenuId);
    EXPECT_FALSE (mine.exists());
    EXPECT_TRUE (other.exists());
    EXPECT_EQ (orvane::EditorInternals::presets (e).presetBox.getItemText (
                   orvane::EditorInternals::presets (e).presetBox.getNumItems() - 1),
               "Other");
}

TEST_F (EditorPresets, ResetPairReturnsToThePresetOrTheDefaultAndKeepsItAudible)
{
    auto rig = open();
    auto& e = *rig->editor;
    // Both values of the pair are moved off their defaults, and so is one macro, which the reset
    // must leave alone.
    rig->automate ("Correl-LrsRrs", 0.2f);
    rig->automate ("weight-LrsRrs", -40.0f);
    rig->automate ("ui_spread", 10.0f);
    // With nothing selected there is no preset to return to, so the reset has to use the defaults.
    orvane::EditorInternals::presets (e).presetBox.setSelectedId (0, juce::dontSendNotification);

    // The pair's name covers two parameters, its correlation and its weight, and one call restores
    // both.
    orvane::EditorInternals::resetPair (e, "Lrs/Rrs");
    EXPECT_NEAR (rig->param ("Correl-LrsRrs"), 0.9111111f, kTolerance);
    EXPECT_EQ (rig->param ("weight-LrsRrs"), -12.0f) << "its default is off, so it comes back at -12 dB";
    EXPECT_NEAR (rig->param ("ui_spread"), 10.0f, kTolerance) << "the macros still apply on top";

    // Now the same with a preset behind it: the values are set directly and the box is made to
    // agree without loading again.
    applyFactory (rig->processor, 2);
    orvane::EditorInternals::presets (e).presetBox.setSelectedId (1002, juce::dontSendNotification);
    rig->automate ("weight-LrsRrs", -40.0f);
    rig->automate ("weight-C", -30.0f);
    rig->automate ("Correl-LR", 0.1f);
    // From here on only the resets may write, so that the total at the end counts nothing else.
    rig->clearWrites();
    orvane::EditorInternals::resetPair (e, "Lrs/Rrs");
    EXPECT_EQ (rig->param ("weight-LrsRrs"), -12.0f) << "the preset's value";
    orvane::EditorInternals::resetPair (e, "C");
    EXPECT_EQ (rig->param ("weight-C"), -8.0f);
    EXPECT_EQ (rig->param ("Correl-LR"), 0.1f);
    // A name that matches no pair does nothing.
    orvane::EditorInternals::resetPair (e, "l/r");
    EXPECT_EQ (rig->param ("Correl-LR"), 0.1f) << "names are matched exactly";
    // The two weights that had to move account for two of these notifications, which leaves room
    // for just one more. The resets therefore do not load the whole preset again.
    EXPECT_EQ (rig->totalWrites(), 3);
}

TEST_F (EditorPresets, ADoubleClickInThePannerResetsThatPair)
{
    auto rig = open();
    auto& e = *rig->editor;
    // Source positions follow from the panner's bounds, so these are fixed before a position is
    // asked for.
    orvane::EditorInternals::panner (e).setBounds (0, 0, 724, 448);
    rig->automate ("weight-LsRs", -30.0f);
    rig->tick();

    const auto ls = rig->sourcePosition ("Ls");
    // The position comes from the panner's own geometry, so the event lands on the Ls source. One
    // source of a pair is enough to reset the pair's shared weight.
    orvane::EditorInternals::panner (e).mouseDoubleClick (
        mouseEventAt (orvane::EditorInternals::panner (e), ls, {}, 2));
    EXPECT_EQ (rig->param ("weight-LsRs"), -3.0f);
}

TEST_F (EditorPresets, APairResetFollowsThePresetOfTheSettingsThatAreLive)
{
    // The state of an untouched processor, played back later as a host would restore a session.
    juce::MemoryBlock defaults;
    orvane::SimpleGainAudioProcessor().getStateInformation (defaults);

    // "7.1.4 Speakers" has Ltf/Rtf at 0 dB; without a preset the pair's default is off, so it comes back at -12 dB.
    const std::tuple<const char*, std::function<void (EditorRig&)>, float> cases[] = {
        { "undo", [] (EditorRig& r) { r.processor.editHistory().undo(); }, -12.0f },
        { "undo and redo",
          [] (EditorRig& r)
          {
              // The redo brings the preset's settings back, so the pair's reset value is the
              // preset's 0 dB again.
              r.processor.editHistory().undo();
              r.processor.editHistory().redo();
          },
          0.0f },
        { "A/B switch", [] (EditorRig& r) { r.processor.abCompare().switchSets(); }, -12.0f },
        { "A/B switch and back",
          [] (EditorRig& r)
          {
              // The second switch returns to the set into which the preset was loaded.
              r.processor.abCompare().switchSets();
              r.processor.abCompare().switchSets();
          },
          0.0f },
        { "host restore",
          [&] (EditorRig& r) { r.processor.setStateInformation (defaults.getData(), (int) defaults.getSize()); },
          -12.0f },
    };

    // Each case opens its own rig, so the edit history and the A/B sets start afresh.
    for (const auto& [name, change, resetDb] : cases)
    {
        SCOPED_TRACE (name);
        auto rig = open();
        auto& box = orvane::EditorInternals::presets (*rig->editor).presetBox;
        // What the list selects for the settings of a freshly opened editor. Cases that leave the
        // preset must end up here again.
        const int matchingDefaults = box.getSelectedId();
        box.setSelectedId (1002, juce::sendNotificationSync);
        // Neither 0 nor -12, so if the reset did nothing, every case would fail.
        rig->automate ("weight-LtfRtf", -40.0f);
        change (*rig);

        // Called before any tick(), so the reset must know the live preset without waiting for the
        // timer to refresh the window.
        orvane::EditorInternals::resetPair (*rig->editor, "Ltf/Rtf");
        EXPECT_EQ (rig->param ("weight-LtfRtf"), resetDb);
        rig->tick();
        // The expected level doubles as a flag: 0 dB marks the cases in which "7.1.4 Speakers" is
        // live at the end.
        EXPECT_EQ (box.getSelectedId(), resetDb == 0.0f ? 1002 : matchingDefaults) << "the list shows the same preset";
    }
}

TEST_F (EditorPresets, TheModeSwitchIsOneEditThatTellsWhatEachControlDoesInTheMode)
{
    auto rig = open();
    auto& bar = orvane::EditorInternals::presets (*rig->editor);
    auto& ambiance = orvane::EditorInternals::controls (*rig->editor).ambianceSlider;
    // Looks the handle up by its pair name each time and returns its current help text. The
    // fallback text fails the checks for "front stage's width" and "Arrows turn the pair", so a
    // missing handle cannot go unnoticed.
    const auto stageHelp = [&rig]
    {
        for (const auto& h : orvane::EditorInternals::panner (*rig->editor).sourceHandles())
            if (h->pairName == "L/R")
                return h->getHelpText();
        return juce::String ("no L/R handle");
    };
    ASSERT_FALSE (bar.modeSwitch.isRightOn());
    EXPECT_EQ (ambiance.getAlpha(), 1.0f);

    bar.modeSwitch.triggerClick();
    pumpMessages (20);
    rig->tick();
    EXPECT_EQ (rig->param ("upmix_mode"), 1.0f);
    EXPECT_TRUE (bar.modeSwitch.isRightOn());
    // One gesture around one value, so the host records the click as a single edit.
    EXPECT_EQ (rig->trace ("upmix_mode"), "[v]");
    EXPECT_EQ (rig->processor.editHistory().undoName(), "Upmix Mode");
    EXPECT_EQ (ambiance.getAlpha(), 1.0f) << "every control acts in either mode";
    EXPECT_TRUE (ambiance.getHelpText().contains ("in Spectral mode")) << ambiance.getHelpText();
    EXPECT_TRUE (stageHelp().contains ("front stage's width")) << stageHelp();

    // A preset or the other set brings its own mode, and the window follows.
    rig->processor.abCompare().switchSets();
    // The click changed only the set that was live, so the other set still has mode 0. The tick
    // lets the window catch up with the parameter.
    rig->tick();
    EXPECT_EQ (rig->param ("upmix_mode"), 0.0f);
    EXPECT_FALSE (bar.modeSwitch.isRightOn());
    EXPECT_EQ (ambiance.getAlpha(), 1.0f);
    EXPECT_FALSE (ambiance.getHelpText().contains ("Spectral"));
    EXPECT_FALSE (stageHelp().contains ("Spectral")) << stageHelp();
    EXPECT_TRUE (stageHelp().startsWith ("Arrows turn the pair")) << stageHelp();
}
