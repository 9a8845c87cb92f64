// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"
#include "PixelCount.h"

#include <PresetFolder.h>
#include <TestOutput.h>
#include <editor/presetbar/SizeMenu.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace
{
using orvane::EditorInternals;

/** What choosing a size from the dots menu does. */
void choose (orvane::HalcyraAudioProcessorEditor& e, int percent)
{
    // The menu's item IDs are kFirstId plus the percentage, so 125 % is item 2125. Going through
    // presetMenuChosen() covers the same path as a pick from the menu.
    EditorInternals::presets (e).presetMenuChosen (orvane::SizeMenu::kFirstId + percent);
}

/** Where `c` lies in the pixels of `outer`, which holds it at any depth. */
juce::Rectangle<float> areaIn (juce::Component& outer, juce::Component& c)
{
    // getLocalArea() applies the position and transform of every component in between, so a host's
    // scale counts as well. Floats keep the fractions that arise at sizes such as 75 %.
    return outer.getLocalArea (&c, c.getLocalBounds().toFloat());
}

// The areas come in child order, and expectScaled() pairs them by index, so the window must have
// the same children each time it is measured.
std::vector<juce::Rectangle<float>> childAreas (juce::Component& outer, juce::Component& window)
{
    std::vector<juce::Rectangle<float>> areas;
    for (auto* child : window.getChildren())
        areas.push_back (areaIn (outer, *child));
    return areas;
}

// Compares the four edges, each to within a hundredth of a pixel.
void expectNear (juce::Rectangle<float> area, juce::Rectangle<float> expected, const juce::String& what)
{
    constexpr float kTolerance = 0.01f;
    EXPECT_NEAR (area.getX(), expected.getX(), kTolerance) << what;
    EXPECT_NEAR (area.getY(), expected.getY(), kTolerance) << what;
    EXPECT_NEAR (area.getRight(), expected.getRight(), kTolerance) << what;
    EXPECT_NEAR (area.getBottom(), expected.getBottom(), kTolerance) << what;
}

void expectScaled (const std::vector<juce::Rectangle<float>>& areas,
                   const std::vector<juce::Rectangle<float>>& standard, float factor)
{
    // The loop indexes both lists, so unequal counts must stop it here. The assertion leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ (areas.size(), standard.size());
    // Multiplying a rectangle scales its position along with its size: (10, 20, 30, 40) times 1.5
    // is (15, 30, 45, 60).
    for (size_t i = 0; i < areas.size(); ++i)
        expectNear (areas[i], standard[i] * factor, "child " + juce::String ((int) i));
}

/** The "Size" submenu's items as "text#id", a ticked one marked with "*". */
juce::String sizeItems (const juce::PopupMenu& menu)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.text != "Size" || item.subMenu == nullptr)
            continue;

        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
            texts.add (sub.getItem().text + "#" + juce::String (sub.getItem().itemID) +
                       (sub.getItem().isTicked ? "*" : ""));
        return texts.joinIntoString ("|");
    }
    // Matches no expected list, so a missing submenu shows up by name in the failure message.
    return "no size menu";
}

} // namespace

/** Each test has its own HOME, so a size chosen in one never opens another's windows. */
class EditorSize : public PresetFolderTest
{
protected:
    // Spelled out in full, so that a change of the place where the size is kept fails these tests.
    juce::File settingsFile() const { return home.getChildFile (".config/Orvane Audio/Orvane Upmix/Settings.xml"); }

    /** The window size a freshly opened editor takes. */
    static int openedSize()
    {
        // A new processor and editor on every call, so the size is the one a later window would
        // get. Both are gone again when this returns.
        EditorRig rig;
        return rig.editor->getSizePercent();
    }
};

TEST_F (EditorSize, ChoosingASizeScalesTheWindowAndEveryControl)
{
    EditorRig rig;
    auto& e = *rig.editor;
    EXPECT_EQ (e.getSizePercent(), 100);
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 888, 720));
    EXPECT_EQ (sizeItems (EditorInternals::presets (e).makePresetMenu()),
               "75 %#2075|100 %#2100*|125 %#2125|150 %#2150|200 %#2200");

    e.showShortcuts(); // the card must cover the window at every size too
    // Measured with the card already showing, so that the card is among the children both here and
    // in each comparison below.
    const auto standard = childAreas (e, e);

    struct Case
    {
        int percent, width, height;
    };
    // Each size is chosen from the one before and not from 100 %, so rounding that built up from
    // step to step would show. The last step checks the way back to 888 by 720. At 75 % the window
    // is 888 * 0.75 = 666 by 720 * 0.75 = 540.
    for (auto [percent, width, height] : { Case { 75, 666, 540 }, Case { 125, 1110, 900 }, Case { 150, 1332, 1080 },
                                           Case { 200, 1776, 1440 }, Case { 100, 888, 720 } })
    {
        SCOPED_TRACE (percent);
        choose (e, percent);
        EXPECT_EQ (e.getSizePercent(), percent);
        EXPECT_EQ (e.getWidth(), width);
        EXPECT_EQ (e.getHeight(), height);
        expectScaled (childAreas (e, e), standard, (float) percent / 100.0f);
        expectNear (areaIn (e, *EditorInternals::shortcutsPanel (e)), e.getLocalBounds().toFloat(), "the card");

        // For 125 this is "125 %#2125*"; the star requires the item to be ticked.
        const auto ticked = juce::String (percent) + " %#" + juce::String (2000 + percent) + "*";
        EXPECT_TRUE (sizeItems (EditorInternals::presets (e).makePresetMenu()).contains (ticked));
    }

    // Anything but a listed size changes nothing.
    choose (e, 200);
    // Starts from 200, so a fall back to the standard size would be noticed too. As menu IDs these
    // are 2090, 2000, 1900 and 2300, and showAtSize() must refuse the same percentages when called
    // directly.
    for (int percent : { 90, 0, -100, 300 })
    {
        choose (e, percent);
        e.showAtSize (percent);
    }
    EXPECT_EQ (e.getSizePercent(), 200);
    EXPECT_EQ (e.getWidth(), 1776);
}

TEST_F (EditorSize, TheBackdropAndMenusFollowTheSize)
{
    EditorRig rig;
    auto& e = *rig.editor;

    for (int percent : { 75, 150, 200 })
    {
        SCOPED_TRACE (percent);
        choose (e, percent);
        rig.tick();
        // The coordinates below are design units, 1.2 pixels each at 100 %. At 150 % the factor is
        // 1.8, so x = 600 lies at pixel 1080.
        const float scale = 1.2f * (float) percent / 100.0f;
        const auto pixelsOf = [scale] (float x, float y, float w, float h)
        {
            return juce::Rectangle<float> (x, y, w, h)
                .transformedBy (juce::AffineTransform::scale (scale))
                .toNearestInt();
        };
        const auto image = e.createComponentSnapshot (e.getLocalBounds());
        writeTestPicture (image, "editor-size-" + juce::String (percent) + ".png");

        // The title, and the strip's card lighter than the background beside it, where the size puts them.
        const auto white = [] (juce::Colour c)
        {
            return c.getRed() > 220 && c.getGreen() > 220 && c.getBlue() > 220;
        };
        // A minimum count and not an exact one, since the number of bright pixels in the title
        // varies with the size.
        EXPECT_GT (countPixels (image, pixelsOf (14, 10, 90, 20), white), 40);
        EXPECT_EQ (countPixels (image, pixelsOf (600, 10, 44, 20), white), 0) << "the mode switch's Spectral is dim";
        // Two probes in the same row, one on the card and one beside it. At 75 % the factor is
        // 0.9, so they fall at x = 10.8, pixel 11, and x = 2.25, pixel 2.
        const auto inCard = pixelsOf (12, 540, 1, 1).getPosition();
        const auto outside = pixelsOf (2.5f, 540, 1, 1).getPosition();
        // The margin of 0.02 demands a real difference in brightness between the card and the
        // background.
        EXPECT_GT (image.getPixelAt (inCard.x, inCard.y).getBrightness(),
                   image.getPixelAt (outside.x, outside.y).getBrightness() + 0.02f);

        // The frost behind menus and the shortcuts card is made at the standard window's pixels.
        auto& glass = EditorInternals::glassLookAndFeel (e);
        glass.captureBackdrop();
        // A quarter of 888 by 720 in each direction, whatever size the window has.
        EXPECT_EQ (glass.backdrop.getBounds(), juce::Rectangle<int> (222, 180));
        e.showShortcuts();
        // A reference to the editor's own pointer, so the reset() below clears the editor's card
        // and not a copy.
        auto& card = EditorInternals::shortcutsPanel (e);
        EXPECT_EQ (card->backdrop.getBounds(), juce::Rectangle<int> (222, 180));
        writeTestPicture (e.createComponentSnapshot (e.getLocalBounds()),
                          "editor-size-" + juce::String (percent) + "-shortcuts.png");
        // Taken out of the window before it is destroyed, so that the next size is drawn without
        // the card.
        e.removeChildComponent (card.get());
        card.reset();

        // Menu items grow with the window: the dots menu's, sized by their font, and the preset
        // list's, sized by the combo box's height in design units.
        orvane::GlassMenuLnf standard;
        // A height of 0 stands for the dots menu, which has no combo box to take its height from.
        for (int comboHeight : { 0, 24 })
        {
            int width = 0, height = 0, standardWidth = 0, standardHeight = 0;
            EditorInternals::glassLookAndFeel (e).getIdealPopupMenuItemSize ("Delete preset", false, comboHeight, width,
                                                                             height);
            standard.getIdealPopupMenuItemSize ("Delete preset", false, comboHeight, standardWidth, standardHeight);
            // The expected value is cut to whole pixels: a standard height of 25 gives 25 * 75 /
            // 100 = 18, not 18.75. The tolerance allows for that and for the look-and-feel's own
            // rounding.
            EXPECT_NEAR (height, standardHeight * percent / 100, 1) << comboHeight;
            EXPECT_NEAR (width, standardWidth * percent / 100, 2) << comboHeight;
        }
    }
}

TEST_F (EditorSize, AtTwiceTheSizeTheWindowIsTheStandardOneAtTwiceThePixels)
{
    // Everything is drawn at the screen's pixels: no picture is made small and stretched.
    EditorRig big, standard;
    // Both editors are already open at this point. The choice is remembered for later windows, so
    // a standard editor created after it would open at 200 % too.
    choose (*big.editor, 200);
    big.tick();
    standard.tick();
    const auto a = big.editor->createComponentSnapshot (big.editor->getLocalBounds());
    // Renders the 888 by 720 window at two pixels per unit, which gives 1776 by 1440 like the
    // other picture.
    const auto b = standard.editor->createComponentSnapshot (standard.editor->getLocalBounds(), true, 2.0f);
    // The loop reads both pictures at the same coordinates, so their sizes must agree first.
    ASSERT_EQ (a.getBounds(), b.getBounds());

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            // A pixel counts as differing when its red, green and blue differences add up to more
            // than 24, which lets slight differences in smoothing pass.
            differing += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                                     std::abs (p.getBlue() - q.getBlue()) >
                                 24
                             ? 1
                             : 0;
        }
    // Fewer than one pixel in a thousand: 1776 * 1440 / 1000 allows up to 2556.
    EXPECT_LT (differing, a.getWidth() * a.getHeight() / 1000);
}

TEST_F (EditorSize, AHostsDisplayScaleMultipliesTheChosenSize)
{
    EditorRig rig;
    auto& e = *rig.editor;
    const auto standard = childAreas (e, e);

    // The host's scale is a transform on the editor itself, which shows only when areas are
    // measured from a parent.
    juce::Component hostWindow;
    hostWindow.addAndMakeVisible (e);
    choose (e, 125);
    e.setScaleFactor (2.0f);
    // The two scales multiply: 1.25 * 2 = 2.5 times the standard areas.
    expectScaled (childAreas (hostWindow, e), standard, 1.25f * 2.0f);

    choose (e, 75);
    // The chosen size changes the editor's bounds and the host's scale stays in its transform, so
    // neither overwrites the other.
    EXPECT_EQ (e.getTransform(), juce::AffineTransform::scale (2.0f)) << "the host's scale is kept";
    expectScaled (childAreas (hostWindow, e), standard, 0.75f * 2.0f);
    expectNear (areaIn (hostWindow, e), { 0, 0, 666 * 2, 540 * 2 }, "the window");
    // The editor belongs to the rig and not to this parent, so it is detached while both still
    // exist.
    hostWindow.removeChildComponent (&e);
}

TEST_F (EditorSize, TheChoiceIsRememberedBesideThePresetsForEveryLaterWindow)
{
    EXPECT_EQ (openedSize(), 100);
    EXPECT_FALSE (home.getChildFile (".config/Orvane Audio").exists()) << "opening a window creates nothing";

    {
        // Both windows open before the choice is made, so the second one can show that open
        // windows are not resized.
        EditorRig first, second;
        choose (*first.editor, 150);
        EXPECT_EQ (second.editor->getSizePercent(), 100) << "a window already open keeps its size";
    }
    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (settingsFile().getParentDirectory(), folder.getParentDirectory());
    EXPECT_FALSE (folder.exists()) << "nothing in the preset folder, where it would be listed";
    // The settings file is the single entry, which also rules out leftovers from writing it.
    EXPECT_EQ (settingsFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left";

    EditorRig later;
    EXPECT_EQ (later.editor->getSizePercent(), 150);
    EXPECT_EQ (later.editor->getWidth(), 1332);
    EXPECT_EQ (later.editor->getHeight(), 1080);

    // This window is still open when the next one reads 75, so the choice is stored when it is
    // made and not when the window closes.
    choose (*later.editor, 75);
    EXPECT_EQ (openedSize(), 75);
}

TEST_F (EditorSize, ABadSettingsFileOpensAtTheStandardSizeAndIsKeptUntilAChoice)
{
    // Well-formed and with a size that is on the list, so its length is the only reason to refuse
    // it.
    juce::String huge = "<OrvaneUpmixSettings editorSize=\"150\">";
    while (huge.length() < 100000)
        huge << "<x/>";
    huge << "</OrvaneUpmixSettings>";

    // Covers empty, non-XML and cut-off text, a missing or unlisted size and a wrong root element.
    // "150.0", " 150" and "0150" would pass a lenient number parser as 150, so the attribute has
    // to be written exactly as a listed size.
    for (const juce::String& text :
         { juce::String(), juce::String ("not a settings file"), juce::String ("<OrvaneUpmixSettings editorSize=\"15"),
           juce::String ("<OrvaneUpmixSettings/>"), juce::String ("<OrvaneUpmixSettings editorSize=\"90\"/>"),
           juce::String ("<OrvaneUpmixSettings editorSize=\"150.0\"/>"),
           juce::String ("<OrvaneUpmixSettings editorSize=\" 150\"/>"),
           juce::String ("<OrvaneUpmixSettings editorSize=\"0150\"/>"),
           juce::String ("<OrvaneUpmixSettings editorSize=\"-100\"/>"),
           juce::String ("<SomethingElse editorSize=\"150\"/>"), huge })
    {
        SCOPED_TRACE (text.substring (0, 60));
        // Opening a window creates no folder, so the test has to make it before it can place the
        // file.
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
        EXPECT_EQ (openedSize(), 100);
        // Opening with an unusable file must not repair or rewrite it.
        EXPECT_EQ (settingsFile().loadFileAsString(), text) << "left alone";
    }

    // Choosing replaces the nonsense with the choice.
    {
        EditorRig rig;
        choose (*rig.editor, 125);
    }
    EXPECT_EQ (openedSize(), 125);

    // A well-formed file keeps what it holds besides the size.
    ASSERT_TRUE (settingsFile().replaceWithText ("<OrvaneUpmixSettings editorSize=\"75\" other=\"kept\"/>"));
    {
        EditorRig rig;
        EXPECT_EQ (rig.editor->getSizePercent(), 75);
        choose (*rig.editor, 200);
    }
    const auto xml = juce::parseXML (settingsFile());
    // Stops here if the file does not parse, since the pointer is used next.
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("other"), "kept");
    EXPECT_EQ (openedSize(), 200);
}

TEST_F (EditorSize, AFolderOrPipeInThePlaceOfTheFileIsNeitherReadNorReplaced)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    // A pipe with no writer would block a read, and the window with it.
    ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0);
    // If the editor tried to read the pipe, this call would hang and not merely fail.
    EXPECT_EQ (openedSize(), 100);
    // The pipe has to go before a folder can take the same name.
    ASSERT_TRUE (settingsFile().deleteFile());

    // Creating the child makes Settings.xml itself a folder, and one that is not empty.
    ASSERT_TRUE (settingsFile().getChildFile ("inside").createDirectory());
    EditorRig rig;
    EXPECT_EQ (rig.editor->getSizePercent(), 100);
    choose (*rig.editor, 150);
    EXPECT_EQ (rig.editor->getWidth(), 1332) << "the window takes the size it cannot remember";
    // The folder's content is still there, so saving the choice did not replace it.
    EXPECT_TRUE (settingsFile().getChildFile ("inside").isDirectory());
    // The choice held only for the window in which it was made; the next one opens at the standard
    // size.
    EXPECT_EQ (openedSize(), 100);
}
