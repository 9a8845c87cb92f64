// SPDX-License-Identifier: GPL-3.0-or-later
#include <lookandfeel/ChevronButton.h>
#include <lookandfeel/DotsButton.h>
#include <lookandfeel/Fonts.h>
#include <lookandfeel/GlassMenuLnf.h>

#include <TestOutput.h>

#include <gtest/gtest.h>

namespace
{
// Size in logical pixels. The snapshot is taken at twice the scale, which gives a picture of 1520
// by 1200.
constexpr int kSheetWidth = 760;
constexpr int kSheetHeight = 600;
// The controls start here; the row titles use the space to the left, from 12 to 112.
constexpr int kLeft = 120;

/** Draws a popup menu card with one item of every kind, through the given look-and-feel. */
struct MenuPreview : juce::Component
{
    // Both arguments are kept without ownership and must outlive the preview. A null parent leaves
    // the menu options at their defaults.
    MenuPreview (orvane::LookAndFeel& lnfToUse, juce::Component* glassParent) : lnf (lnfToUse), parent (glassParent) {}

    void paint (juce::Graphics& g) override
    {
        auto options = juce::PopupMenu::Options();

        if (parent != nullptr)
            options = options.withParentComponent (parent);

        lnf.drawPopupMenuBackgroundWithOptions (g, getWidth(), getHeight(), options);

        int itemHeight = 0, width = 0;
        // Only the height is used. The width is also returned, but the component's own width
        // decides how wide the items are drawn.
        lnf.getIdealPopupMenuItemSize ("Factory", false, 0, width, itemHeight);
        auto area = getLocalBounds().reduced (0, 4);

        // Each removeFromTop cuts a strip off `area`, so the order of these calls is the order on
        // the card. The flags of an item are separator, active, highlighted, ticked and submenu.
        lnf.drawPopupMenuSectionHeader (g, area.removeFromTop (itemHeight), "Factory");
        lnf.drawPopupMenuItem (g, area.removeFromTop (itemHeight), false, true, false, true, false, "Wide (ticked)", {},
                               nullptr, nullptr);
        lnf.drawPopupMenuItem (g, area.removeFromTop (itemHeight), false, true, true, false, false,
                               "Cinema (highlighted)", {}, nullptr, nullptr);
        lnf.drawPopupMenuItem (g, area.removeFromTop (itemHeight), false, true, false, false, false, "Music", {},
                               nullptr, nullptr);
        // The separator takes half an item's height, so the card needs five and a half item
        // heights plus the margins.
        lnf.drawPopupMenuItem (g, area.removeFromTop (itemHeight / 2), true, true, false, false, false, {}, {}, nullptr,
                               nullptr);
        lnf.drawPopupMenuItem (g, area.removeFromTop (itemHeight), false, false, false, false, false,
                               "Delete (inactive)", {}, nullptr, nullptr);
    }

    orvane::LookAndFeel& lnf;
    juce::Component* parent;
};

/** Every control of the look in each of its states, captioned, on the window background. */
struct Sheet : juce::Component
{
    // Builds every control once, in fixed positions. The rows are placed by hand, so moving one
    // also means moving its captions and its title in paint().
    Sheet()
    {
        setSize (kSheetWidth, kSheetHeight);
        // Children without a look-and-feel of their own inherit this one from the sheet.
        setLookAndFeel (&glass);

        // The order matches the state numbers that applyState takes.
        const char* states[] = { "normal", "hover", "down", "disabled" };

        for (int i = 0; i < 4; ++i)
        {
            auto& solid = add<juce::TextButton> (kLeft + i * 95, 20, 85, 26, "Save");
            auto& clear = add<juce::TextButton> (kLeft + i * 95, 56, 85, 26, "Cancel");
            // Only this colour sets the Cancel row apart from the Save row.
            clear.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            applyState (solid, i);
            applyState (clear, i);
            captions.add ({ states[i], { kLeft + i * 95, 4, 85, 14 } });
        }

        // Takes the fifth column, after the four states.
        auto& on = add<juce::TextButton> (kLeft + 4 * 95, 20, 85, 26, "On");
        on.setClickingTogglesState (true);
        on.setToggleState (true, juce::dontSendNotification);
        captions.add ({ "toggled", { kLeft + 4 * 95, 4, 85, 14 } });

        const char* toggleStates[] = { "off", "on", "hover", "disabled" };

        for (int i = 0; i < 4; ++i)
        {
            auto& toggle = add<juce::ToggleButton> (kLeft + i * 155, 100, 145, 26, "Keep L/R");
            toggle.setToggleState (i != 0, juce::dontSendNotification);
            // Columns do not map straight to states here: off and on are both drawn in state 0,
            // hover is 1 and disabled is 3.
            applyState (toggle, i == 2 ? 1 : (i == 3 ? 3 : 0));
            captions.add ({ toggleStates[i], { kLeft + i * 155, 128, 145, 14 } });
        }

        for (int i = 0; i < 2; ++i)
        {
            auto& box = add<juce::ComboBox> (kLeft + i * 170, 150, 160, 26);
            // Item ids start at 1 because a combo box uses 0 for no selection.
            box.addItemList ({ "7.1.4", "7.1.2", "7.1", "5.1" }, 1);
            box.setSelectedItemIndex (i, juce::dontSendNotification);
            box.setEnabled (i == 0);
        }

        auto& plainLabel = add<juce::Label> (kLeft + 340, 150, 110, 26, juce::String(), "Correlation");
        plainLabel.setFont (orvane::mulish (14.0f, 0));
        auto& boldLabel = add<juce::Label> (kLeft + 450, 150, 60, 26, juce::String(), "L/R");
        boldLabel.setFont (orvane::mulish (14.0f, 1));
        // The literal is split because a hex escape takes in every hex digit after it; joined up,
        // the 1 and 2 of the number would become part of the escape.
        auto& value = add<juce::Label> (kLeft + 510, 150, 90, 26, juce::String(),
                                        juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"
                                                                              "12.0 dB")));
        value.setJustificationType (juce::Justification::centredRight);
        value.setEnabled (false);

        const struct
        {
            const char* caption;
            double minimum, maximum, value;
            juce::Colour track;
            bool fillFromZero, enabled;
        } sliders[] = {
            { "pan right", -90.0, 90.0, 45.0, orvane::Theme::blue, false, true },
            { "pan left", -90.0, 90.0, -60.0, orvane::r4::lsRs, false, true },
            { "level", -70.0, 10.0, -12.0, orvane::r4::lr, false, true },
            { "fill from 0 dB", -70.0, 10.0, -12.0, orvane::r4::ltfRtf, true, true },
            { "fill from 0, above", -70.0, 10.0, 6.0, orvane::r4::ltbRtb, true, true },
            { "disabled", -70.0, 10.0, -24.0, orvane::r4::lrsRrs, false, false },
        };

        for (int i = 0; i < 6; ++i)
        {
            const auto& s = sliders[i];
            // Three sliders to a row: number 4 goes to column 1 of row 1, at x = 120 + 210 = 330
            // and y = 200 + 44 = 244.
            const auto x = kLeft + (i % 3) * 210;
            const auto y = 200 + (i / 3) * 44;
            auto& slider = add<juce::Slider> (x, y, 190, 24);
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            // The range must be set before the value, since a slider limits values to its range.
            // Under the default range of 0 to 10, -60 would become 0.
            slider.setRange (s.minimum, s.maximum);
            slider.setValue (s.value, juce::dontSendNotification);
            slider.setColour (juce::Slider::trackColourId, s.track);
            slider.setEnabled (s.enabled);

            // Only the two rows captioned as filling from zero carry this property; on the others
            // it stays unset.
            if (s.fillFromZero)
                slider.getProperties().set ("fillFrom", 0.0);

            captions.add ({ s.caption, { x, y + 24, 190, 14 } });
        }

        const char* chevronStates[] = { "left", "right", "up", "down" };

        for (int i = 0; i < 8; ++i)
        {
            auto& chevron = add<orvane::ChevronButton> (kLeft + i * 30, 520, 24, 24);
            // Eight buttons run through the four directions twice, first in the normal state and
            // then in hover. Only the first four get a caption.
            chevron.direction = i % 4;
            applyState (chevron, i < 4 ? 0 : 1);

            if (i < 4)
                captions.add ({ chevronStates[i], { kLeft + i * 30 - 3, 546, 30, 14 } });
        }

        for (int i = 0; i < 3; ++i)
        {
            auto& dots = add<orvane::DotsButton> (kLeft + 260 + i * 46, 518, 38, 28);
            applyState (dots, i);
        }

        auto& plainMenu = add<MenuPreview> (kLeft, 300, 220, 190, plain, nullptr);
        plainMenu.setOpaque (false);

        // The glass needs something colourful under it, as the panner is in the editor.
        glass.menuParent = this;
        // The parent is set first, and the capture comes before the glass preview is added, so the
        // preview is not yet a child of the sheet at that moment.
        glass.captureBackdrop();
        auto& glassMenu = add<MenuPreview> (kLeft + 300, 300, 260, 210, glass, this);
        glass.preparePopupMenuWindow (glassMenu);

        captions.add ({ "plain menu", { kLeft, 286, 220, 14 } });
        captions.add ({ "glass menu", { kLeft + 300, 286, 260, 14 } });
        captions.add ({ "chevrons: normal, then hover", { kLeft, 566, 240, 14 } });
        captions.add ({ "dots: normal, hover, down", { kLeft + 260, 566, 200, 14 } });
    }

    // `glass` is destroyed before the Component base of the sheet, so the sheet has to let go of
    // it first.
    ~Sheet() override { setLookAndFeel (nullptr); }

    // Creates a control from the remaining arguments and places it. `owned` keeps it, so the
    // returned reference is valid for as long as the sheet exists and must not be deleted.
    template <typename ComponentType, typename... Args>
    ComponentType& add (int x, int y, int w, int h, Args&&... args)
    {
        auto* c = new ComponentType (std::forward<Args> (args)...);
        owned.add (c);
        addAndMakeVisible (c);
        c->setBounds (x, y, w, h);
        return *c;
    }

    // States are 0 normal, 1 hover, 2 down and 3 disabled. Setting the state directly shows hover
    // and down without a mouse.
    static void applyState (juce::Button& button, int state)
    {
        if (state == 3)
            button.setEnabled (false);
        else
            button.setState (state == 2 ? juce::Button::buttonDown
                                        : (state == 1 ? juce::Button::buttonOver : juce::Button::buttonNormal));
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));

        const juce::Colour blobs[] = { orvane::r4::lr,     orvane::r4::c,      orvane::r4::lsRs,
                                       orvane::r4::lrsRrs, orvane::r4::ltfRtf, orvane::r4::ltbRtb };

        // The circles run from x = 400 to 720 and alternate between two heights, so they lie
        // behind the glass menu, which covers 420 to 680. Children are painted after this method
        // and so appear on top.
        for (int i = 0; i < 6; ++i)
        {
            g.setColour (blobs[i]);
            g.fillEllipse ((float) (kLeft + 280 + i * 50), (float) (300 + (i % 2) * 90), 70.0f, 70.0f);
        }

        g.setFont (orvane::mulish (11.5f, 0));
        g.setColour (orvane::darkTheme.muted);

        for (const auto& c : captions)
            g.drawText (c.first, c.second, juce::Justification::centred, true);

        g.setColour (orvane::darkTheme.text);
        g.setFont (orvane::mulish (13.0f, 1));
        // Each number repeats the y position of a row in the constructor.
        const std::pair<const char*, int> rows[] = { { "Buttons", 20 },  { "Toggles", 100 }, { "Combo / labels", 150 },
                                                     { "Sliders", 200 }, { "Menus", 300 },   { "Icons", 520 } };

        for (const auto& [title, y] : rows)
            g.drawText (title, 12, y, kLeft - 20, 26, juce::Justification::centredLeft, false);
    }

    // Members are destroyed in reverse order, so both look-and-feels must be declared before
    // `owned` to outlive the controls that use them.
    orvane::GlassMenuLnf glass;
    orvane::LookAndFeel plain;
    juce::OwnedArray<juce::Component> owned;
    juce::Array<std::pair<juce::String, juce::Rectangle<int>>> captions;
};

} // namespace

TEST (ContactSheet, EveryControlInItsStatesIsWrittenForReview)
{
    Sheet sheet;
    // The last argument is the scale, so the controls are drawn at double resolution rather than
    // enlarged afterwards.
    const auto image = sheet.createComponentSnapshot (sheet.getLocalBounds(), true, 2.0f);
    ASSERT_EQ (image.getWidth(), 2 * kSheetWidth);
    // This pixel is logical point (2, 2), left of the titles and above the controls, where only
    // the background is drawn.
    EXPECT_EQ (image.getPixelAt (4, 4), orvane::darkTheme.bg);

    const auto folder = testOutputFolder();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (writeTestPicture (image, "lookandfeel-contact-sheet.png"));
    // A blank picture would compress to very little, so a minimum size shows that something was
    // really drawn and written.
    EXPECT_GT (folder.getChildFile ("lookandfeel-contact-sheet.png").getSize(), 10000);
}
