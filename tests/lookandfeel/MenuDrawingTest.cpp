// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"

#include <lookandfeel/Fonts.h>
#include <lookandfeel/GlassMenuLnf.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The highlight is opaque, so it has the same colour on any background and can be compared
// directly.
const juce::Colour kHighlight (0xff0a64d8);
// The card's alpha is 0xe6, about 0.9, so on the black canvas its red of 40 shows as about 36.
const juce::Colour kPlainCard = canvas::overBlack (juce::Colour (0xe628282c));

// The test tables fill this by position: separator, active, highlighted, ticked. So { false, true,
// true, false } is an active item under the mouse.
struct ItemState
{
    bool separator = false, active = true, highlighted = false, ticked = false;
};

// Draws one item on a black 200 by 24 canvas. The item has a submenu and a shortcut each time, so
// a probe has to keep clear of whatever those draw.
juce::Image menuItem (orvane::LookAndFeel& lnf, ItemState s, const juce::String& text = {})
{
    auto image = canvas::black (200, 24);
    juce::Graphics g (image);
    lnf.drawPopupMenuItem (g, image.getBounds(), s.separator, s.active, s.highlighted, s.ticked, true, text, "Ctrl+S",
                           nullptr, nullptr);
    return image;
}

/** A stand-in editor: red on the left half, blue on the right. */
struct TwoToneParent : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        // The blue starts at half the width, x 400 for a parent 800 wide. The backdrop tests rely
        // on this edge.
        g.fillRect (getLocalBounds().withTrimmedLeft (getWidth() / 2));
    }
};
} // namespace

TEST (MenuDrawing, ItemBackgroundsForHighlightTickAndSeparator)
{
    struct Case
    {
        const char* name;
        ItemState state;
        // Probes in pairs fix an edge: in a plain menu x 5 is filled and x 4 still black. Those at
        // y 1 sit near the top edge, away from the middle where a tick would be drawn.
        juce::Point<int> probe;
        juce::Colour expected;
    };

    // Plain menus inset the highlight by 5 and separators by 8; glass menus by 6 and 9.6.
    const std::vector<Case> plainCases {
        { "highlighted", { false, true, true, false }, { 100, 1 }, kHighlight },
        { "highlight inset", { false, true, true, false }, { 5, 12 }, kHighlight },
        { "highlight outside", { false, true, true, false }, { 4, 12 }, juce::Colours::black },
        { "ticked, with no background", { false, true, false, true }, { 100, 1 }, juce::Colours::black },
        { "inactive never highlighted", { false, false, true, false }, { 100, 1 }, juce::Colours::black },
        { "plain item", { false, true, false, false }, { 100, 1 }, juce::Colours::black },
        { "separator line", { true, true, false, false }, { 100, 12 }, canvas::overBlack (juce::Colour (0x1affffff)) },
        { "separator start", { true, true, false, false }, { 8, 12 }, canvas::overBlack (juce::Colour (0x1affffff)) },
        { "separator thin", { true, true, false, false }, { 100, 11 }, juce::Colours::black },
    };
    // With the larger glass insets the same places change: x 5 is now outside the highlight, and x
    // 8 lies before the separator's start at 9.6.
    const std::vector<Case> glassCases {
        { "highlighted", { false, true, true, false }, { 100, 1 }, kHighlight },
        { "highlight inset", { false, true, true, false }, { 6, 12 }, kHighlight },
        { "highlight outside", { false, true, true, false }, { 5, 12 }, juce::Colours::black },
        { "ticked, with no background", { false, true, false, true }, { 100, 1 }, juce::Colours::black },
        { "separator line", { true, true, false, false }, { 100, 12 }, canvas::overBlack (juce::Colour (0x1affffff)) },
        { "separator start", { true, true, false, false }, { 8, 12 }, juce::Colours::black },
    };

    orvane::LookAndFeel plain;
    orvane::GlassMenuLnf glass;

    // The tolerance of 1 leaves room for rounding only. The separator's faint white, a grey of 26
    // on black, stays clearly apart from no line at all.
    const auto check = [] (orvane::LookAndFeel& lnf, const char* kind, const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << kind << ": " << c.name);
            const auto pixel = menuItem (lnf, c.state).getPixelAt (c.probe.x, c.probe.y);
            EXPECT_TRUE (canvas::near (pixel, c.expected, 1)) << pixel.toDisplayString (true);
        }
    };

    check (plain, "plain", plainCases);
    check (glass, "glass", glassCases);
}

// An item with a state (Headphones, a window size) shows it as a tick at its end, in the text's
// colour, over no background, so that it never looks like the hover; the label keeps its place.
TEST (MenuDrawing, TickedItemsShowATickNotABackground)
{
    // Unlike menuItem, this draws without submenu or shortcut, so the right end of the item can
    // hold nothing but the tick.
    const auto draw = [] (orvane::LookAndFeel& lnf, bool ticked, bool highlighted)
    {
        auto image = canvas::black (240, 28);
        juce::Graphics g (image);
        lnf.drawPopupMenuItem (g, image.getBounds(), false, true, highlighted, ticked, false, "Headphones", {}, nullptr,
                               nullptr);
        return image;
    };
    orvane::LookAndFeel plain;
    orvane::GlassMenuLnf glass;
    for (orvane::LookAndFeel* lnf : { &plain, static_cast<orvane::LookAndFeel*> (&glass) })
    {
        SCOPED_TRACE (lnf == &plain ? "plain" : "glass");
        // The end of the item, where the label never reaches, and its middle, between label and tick.
        const juce::Rectangle<int> end (240 - 36, 0, 36, 28), middle (130, 0, 60, 28);
        const auto unticked = draw (*lnf, false, false), ticked = draw (*lnf, true, false);
        // The end must be black without a tick, or the brightness measured there next could come
        // from something else.
        EXPECT_EQ (canvas::brightest (unticked, end), 0);
        EXPECT_GT (canvas::brightest (ticked, end), 200) << "a tick as bright as the text";
        EXPECT_EQ (canvas::brightest (ticked, middle), 0) << "no pill behind the label";
        // Comparing the left half pixel by pixel shows that the tick neither shifts the label nor
        // changes its colour.
        for (int x = 0; x < 120; ++x)
            for (int y = 0; y < 28; ++y)
                ASSERT_EQ (ticked.getPixelAt (x, y), unticked.getPixelAt (x, y)) << "the label moved at " << x << ", " << y;

        // Hovered, the tick turns white on the highlight like the label.
        const auto hovered = draw (*lnf, true, true);
        EXPECT_TRUE (canvas::near (hovered.getPixelAt (120, 2), kHighlight, 1));
        // The highlight's brightest channel is 0xd8, or 216, so a value above 240 can only come
        // from the tick.
        EXPECT_GT (canvas::brightest (hovered, end), 240);
    }
}

TEST (MenuDrawing, InactiveItemTextIsMuted)
{
    orvane::LookAndFeel lnf;
    // The ends of the item are left out, so the measurement covers x 13 to 186.
    const auto textArea = juce::Rectangle<int> (13, 0, 174, 24);

    const auto active = canvas::brightest (menuItem (lnf, { false, true, false, false }, "HHHH"), textArea);
    const auto highlighted = canvas::brightest (menuItem (lnf, { false, true, true, false }, "HHHH"), textArea);
    const auto inactive = canvas::brightest (menuItem (lnf, { false, false, false, false }, "HHHH"), textArea);

    EXPECT_GT (active, 200);
    // The highlight itself reaches only 216, so this has to be the text.
    EXPECT_GT (highlighted, 240);
    // The two limits together mean dimmed but still readable: below 100, yet above 30.
    EXPECT_LT (inactive, 100);
    EXPECT_GT (inactive, 30);
}

TEST (MenuDrawing, GlassBackgroundShowsTheBlurredEditorUnderTheMenu)
{
    TwoToneParent parent;
    parent.setBounds (0, 0, 800, 200);
    orvane::GlassMenuLnf glass;
    glass.menuParent = &parent;
    // Takes the picture of the parent, so menuParent has to be set before it.
    glass.captureBackdrop();
    // The backdrop is kept at a quarter of the editor's size: 800 by 200 becomes 200 by 50.
    ASSERT_EQ (glass.backdrop.getWidth(), 200);
    ASSERT_EQ (glass.backdrop.getHeight(), 50);

    juce::Component window;
    parent.addAndMakeVisible (window);
    // Tells the look and feel which window is the menu. The background needs its position to pick
    // the right part of the backdrop.
    glass.preparePopupMenuWindow (window);
    const auto options = juce::PopupMenu::Options().withParentComponent (&parent);

    // Reads the window's size at each call, and draws on black so that uncovered corners stay at
    // 0.
    const auto render = [&]
    {
        auto image = canvas::black (window.getWidth(), window.getHeight());
        juce::Graphics g (image);
        glass.drawPopupMenuBackgroundWithOptions (g, image.getWidth(), image.getHeight(), options);
        return image;
    };

    // The editor's red/blue edge at x 400 must appear where the menu covers it.
    for (const auto x : { 200, 250, 300 })
    {
        SCOPED_TRACE (x);
        // The window moves after the backdrop was taken and the window registered, so its position
        // has to be read when drawing.
        window.setBounds (x, 50, 300, 100);
        const auto image = render();
        // Converts the editor's edge to menu coordinates: at x 250 it is 150, and the probes at 60
        // and 240 both lie inside the 300 wide menu.
        const auto edge = 400 - x;
        const auto left = image.getPixelAt (edge - 90, 50);
        const auto right = image.getPixelAt (edge + 90, 50);
        const auto middle = image.getPixelAt (edge, 50);

        EXPECT_GT (left.getRed(), left.getBlue() + 40);
        EXPECT_GT (right.getBlue(), right.getRed() + 40);
        // On the edge the blur mixes both halves, so red and blue are nearly equal. A sharp
        // picture would show one or the other.
        EXPECT_NEAR (middle.getRed(), middle.getBlue(), 12);
        EXPECT_EQ (image.getPixelAt (0, 0).getRed(), 0) << "clipped to the rounded card";
    }
}

TEST (MenuDrawing, GlassFallsBackToThePlainCardWithoutItsIngredients)
{
    TwoToneParent parent;
    parent.setBounds (0, 0, 400, 200);
    // Held by pointer so the test can destroy the window while the look and feel is still in use.
    auto window = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*window);
    window->setBounds (100, 50, 120, 80);

    // The centre of the menu lies at x 160 in the editor, inside the red half, so glass has a red
    // tint there that the grey card lacks.
    const auto centreOf = [] (orvane::GlassMenuLnf& glass, const juce::PopupMenu::Options& options)
    {
        auto image = canvas::black (120, 80);
        juce::Graphics g (image);
        glass.drawPopupMenuBackgroundWithOptions (g, 120, 80, options);
        return image.getPixelAt (60, 40);
    };

    const auto withParent = juce::PopupMenu::Options().withParentComponent (&parent);

    orvane::GlassMenuLnf glass;
    glass.menuParent = &parent;
    glass.preparePopupMenuWindow (*window);
    // The window and parent are known, but captureBackdrop has not run.
    EXPECT_TRUE (canvas::near (centreOf (glass, withParent), kPlainCard, 1)) << "no backdrop yet";

    glass.captureBackdrop();
    // The tolerance is wider than in the other checks, so the glass must differ clearly and not by
    // rounding.
    EXPECT_FALSE (canvas::near (centreOf (glass, withParent), kPlainCard, 6)) << "glass once everything is there";
    EXPECT_TRUE (canvas::near (centreOf (glass, juce::PopupMenu::Options()), kPlainCard, 1)) << "menu without parent";

    // The window dies without notice to the look and feel, which must see that it is gone and not
    // use the old pointer.
    window.reset();
    EXPECT_TRUE (canvas::near (centreOf (glass, withParent), kPlainCard, 1)) << "menu window gone";
}

TEST (MenuDrawing, ComboBoxListsOpenAsGlassInsideTheEditorOnceItIsSet)
{
    TwoToneParent parent;
    parent.setBounds (0, 0, 400, 200);
    juce::ComboBox box;
    parent.addAndMakeVisible (box);
    box.setBounds (10, 10, 150, 24);
    auto& label = *dynamic_cast<juce::Label*> (box.getChildComponent (0));

    orvane::GlassMenuLnf glass;
    // Without menuParent the list opens as a window of its own, and no picture of the editor is
    // taken.
    EXPECT_EQ (glass.getOptionsForComboBoxPopupMenu (box, label).getParentComponent(), nullptr);
    EXPECT_TRUE (glass.backdrop.isNull());

    glass.menuParent = &parent;
    // Asking for the options also takes the backdrop, so a combo box needs no separate call. The
    // width checked below is 400 / 4 = 100.
    const auto options = glass.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getParentComponent(), &parent);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 150);
    EXPECT_EQ (glass.backdrop.getWidth(), 100);
}

TEST (MenuDrawing, GlassItemsAreSizedAtTheEditorScale)
{
    /** The framework's sizing with the glass font, before scaling. */
    struct FrameworkSizing : juce::LookAndFeel_V4
    {
        // Has to match the font of the glass menus, since the widths compared below come from
        // measuring text with it.
        juce::Font getPopupMenuFont() override { return orvane::mulish (15.6f, 0); }
    };

    struct Case
    {
        const char* text;
        bool separator;
        // Both 0 and a fixed height are tried, because the framework's sizing treats a height of 0
        // as not given.
        int standardHeight;
    };

    orvane::GlassMenuLnf glass;
    FrameworkSizing framework;

    for (const auto& c : { Case { "", true, 0 }, Case { "", true, 30 }, Case { "Factory", false, 0 },
                           Case { "Factory", false, 30 }, Case { "A much longer preset name", false, 20 } })
    {
        SCOPED_TRACE (testing::Message() << c.text << " " << c.standardHeight);
        int width = 0, height = 0, unscaledWidth = 0, unscaledHeight = 0;
        glass.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, width, height);
        framework.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, unscaledWidth, unscaledHeight);

        // A width of 0 would stay 0 after scaling and make the comparison below pass without
        // testing anything.
        ASSERT_GT (unscaledWidth, 0);
        // The framework's size is scaled by 1.2 and rounded, so an unscaled 30 becomes 36.
        EXPECT_EQ (width, juce::roundToInt ((float) unscaledWidth * 1.2f));
        EXPECT_EQ (height, juce::roundToInt ((float) unscaledHeight * 1.2f));
    }
}

TEST (MenuDrawing, GlassItemsWithASubmenuShowAChevronAtTheRight)
{
    orvane::GlassMenuLnf glass;
    for (const bool highlighted : { false, true })
    {
        SCOPED_TRACE (highlighted);
        // Draws the same item twice with only the submenu flag changed, so any difference between
        // the images comes from that flag.
        const auto draw = [&] (bool hasSubMenu)
        {
            auto image = canvas::black (200, 24);
            juce::Graphics g (image);
            glass.drawPopupMenuItem (g, image.getBounds(), false, true, highlighted, false, hasSubMenu, "Size", {},
                                     nullptr, nullptr);
            return image;
        };
        const auto with = draw (true), without = draw (false);
        // Changes are counted apart for the last 30 pixels and the rest. The tolerance of 40
        // passes over faint differences, so only clearly drawn pixels count.
        int changedAtRight = 0, changedElsewhere = 0;
        for (int y = 0; y < with.getHeight(); ++y)
            for (int x = 0; x < with.getWidth(); ++x)
                if (!canvas::near (with.getPixelAt (x, y), without.getPixelAt (x, y), 40))
                    ++(x >= 170 ? changedAtRight : changedElsewhere);
        EXPECT_GT (changedAtRight, 5);
        // Also shows that the label and the highlight stay where they are when the chevron is
        // added.
        EXPECT_EQ (changedElsewhere, 0);
    }
}

// Menu windows place themselves on a display, so this runs under xvfb (see CMakeLists.txt).
TEST (RealPopupMenu, ComboBoxListOpensAsGlassInsideTheEditor)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";

    TwoToneParent editor;
    editor.setBounds (0, 0, 400, 300);
    orvane::GlassMenuLnf glass;
    // The combo box inherits this from its parent, which is how its list comes to use the glass
    // menus.
    editor.setLookAndFeel (&glass);
    glass.menuParent = &editor;

    juce::ComboBox box;
    editor.addAndMakeVisible (box);
    box.setBounds (150, 20, 160, 26);
    box.addItemList ({ "7.1.4", "7.1.2", "7.1", "5.1" }, 1);
    box.setSelectedId (1, juce::dontSendNotification);
    // No message loop runs before the search below, so the menu window has to exist when this call
    // returns.
    box.showPopup();

    juce::Component* menu = nullptr;

    // The box is the only child added by the test, so any other child is the menu.
    for (auto* child : editor.getChildren())
        if (child != &box)
            menu = child;

    ASSERT_NE (menu, nullptr) << "the list opens inside the editor";
    EXPECT_EQ (glass.menuWindow.get(), menu);
    EXPECT_FALSE (glass.backdrop.isNull());

    // Under the list the red/blue edge of the editor shows through the card, blurred.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds());
    const auto bounds = menu->getBounds();
    const auto y = bounds.getBottom() - 6;
    // The list must reach at least 30 pixels past the edge at x 200 on both sides. The probes, 8
    // pixels inside its ends, are then more than 22 away from the edge.
    ASSERT_GT (bounds.getRight(), 230);
    ASSERT_LT (bounds.getX(), 170);
    const auto leftOfEdge = image.getPixelAt (bounds.getX() + 8, y);
    const auto rightOfEdge = image.getPixelAt (bounds.getRight() - 8, y);
    EXPECT_GT (leftOfEdge.getRed(), leftOfEdge.getBlue());
    EXPECT_GT (rightOfEdge.getBlue(), rightOfEdge.getRed());

    // The menu is closed while the editor and the look and feel it uses still exist.
    juce::PopupMenu::dismissAllActiveMenus();
    // The look and feel was declared after the editor and is destroyed before it, so the editor
    // must let go of it first.
    editor.setLookAndFeel (nullptr);
}
