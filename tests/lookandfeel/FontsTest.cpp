// SPDX-License-Identifier: GPL-3.0-or-later
#include <lookandfeel/Fonts.h>
#include <lookandfeel/GlassMenuLnf.h>

#include <gtest/gtest.h>

#include <functional>

// Checks that text is set in Mulish at the expected height and weight, first for fonts made by
// orvane::mulish and then for those the two look and feels return for their controls, dialogs and
// menus. Most checks read what a font asks for, which stays the same even if another typeface is
// substituted. The test built with ORVANE_EMBEDDED_MULISH therefore resolves the real typefaces
// and measures glyphs.
TEST (Fonts, MulishPlainAndBold)
{
    struct Case
    {
        float height;
        int style;
        const char* styleName;
        bool bold;
    };

    for (const auto& c : { Case { 13.0f, 0, "Regular", false }, Case { 15.0f, 1, "Bold", true } })
    {
        SCOPED_TRACE (c.styleName);
        const auto font = orvane::mulish (c.height, c.style);
        EXPECT_EQ (font.getTypefaceName(), "Mulish");
        EXPECT_EQ (font.getTypefaceStyle(), c.styleName);
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
    }
}

#if ORVANE_EMBEDDED_MULISH
TEST (Fonts, EmbeddedTypefaceIsTheOneDrawn)
{
    const auto plain = orvane::mulish (20.0f, 0);
    const auto bold = orvane::mulish (20.0f, 1);

    // An assertion, because the pointer is dereferenced next.
    ASSERT_NE (plain.getTypefacePtr(), nullptr);
    EXPECT_EQ (plain.getTypefacePtr()->getName(), "Mulish");
    EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_NE (plain.getTypefacePtr(), bold.getTypefacePtr());
    const auto widthOf = [] (const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        // Both fonts set the same text at the same height, so a difference in width can come only
        // from the typeface.
        glyphs.addLineOfText (font, "Orvane Upmix", 0.0f, 0.0f);
        return glyphs.getBoundingBox (0, -1, true).getWidth();
    };

    EXPECT_GT (widthOf (bold), widthOf (plain));
}
#endif

TEST (Fonts, LabelsAreBoldOnlyForTheWholeWordBold)
{
    struct Case
    {
        const char* style;
        bool bold;
    };

    orvane::LookAndFeel lnf;
    juce::Label label;

    // The match ignores case but needs a separate word: "Condensed BOLD" counts, while "SemiBold"
    // merely ends in the same letters.
    for (const auto& c : { Case { "Bold", true }, Case { "bold", true }, Case { "Bold Italic", true },
                           Case { "Condensed BOLD", true }, Case { "SemiBold", false }, Case { "ExtraBold", false },
                           Case { "Regular", false }, Case { "Italic", false } })
    {
        SCOPED_TRACE (c.style);
        label.setFont (orvane::mulish (17.5f, 0).withTypefaceStyle (c.style));
        const auto font = lnf.getLabelFont (label);
        EXPECT_EQ (font.getTypefaceName(), "Mulish");
        EXPECT_EQ (font.isBold(), c.bold);
        EXPECT_FLOAT_EQ (font.getHeight(), 17.5f);
    }
}

TEST (Fonts, EveryTextOfTheLookAndFeelIsMulish)
{
    struct Case
    {
        const char* name;
        // Wrapped in a function because the fonts come from methods with different names and
        // arguments.
        std::function<juce::Font()> font;
        float height;
        bool bold;
    };

    orvane::LookAndFeel lnf;
    orvane::GlassMenuLnf glass;
    juce::TextButton button;
    juce::ComboBox box;
    juce::Slider slider;

    // The glass menu's 15.6 is the plain menu's 13 times 1.2, the same factor by which glass menu
    // items grow.
    const Case cases[] = {
        { "text button", [&] { return lnf.getTextButtonFont (button, 60); }, 12.5f, false },
        { "dialog title", [&] { return lnf.getAlertWindowTitleFont(); }, 15.0f, true },
        { "dialog message", [&] { return lnf.getAlertWindowMessageFont(); }, 13.0f, false },
        { "dialog", [&] { return lnf.getAlertWindowFont(); }, 12.5f, false },
        { "menu", [&] { return lnf.getPopupMenuFont(); }, 13.0f, false },
        { "glass menu", [&] { return glass.getPopupMenuFont(); }, 15.6f, false },
        { "combo box", [&] { return lnf.getComboBoxFont (box); }, 12.5f, false },
        { "slider popup", [&] { return lnf.getSliderPopupFont (slider); }, 13.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto font = c.font();
        EXPECT_EQ (font.getTypefaceName(), "Mulish");
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.isBold(), c.bold);
    }
}
