// SPDX-License-Identifier: GPL-3.0-or-later
#include <lookandfeel/LookAndFeel.h>

#include <gtest/gtest.h>

namespace
{
struct ColourCase
{
    int id;
    juce::uint32 argb;
};

// Numeric IDs, so that a wrong framework constant shows up as well as a wrong colour.
constexpr ColourCase kDarkTable[] = {
    { 0x1005700, 0xff050507 }, // window background
    { 0x1000281, 0xffeeeff4 }, // label text
    { 0x1000280, 0x00000000 }, // label background
    { 0x1000284, 0xffeeeff4 }, // label text when editing
    { 0x1000283, 0xff0e0f14 }, // label background when editing
    { 0x1000285, 0xff585cfc }, // label outline when editing
    { 0x1000201, 0xffeeeff4 }, // text editor text
    { 0x1000200, 0xff0e0f14 }, // text editor background
    { 0x1000205, 0xff2f3038 }, // text editor outline
    { 0x1000206, 0xff585cfc }, // text editor focused outline
    { 0x1000202, 0x80161cfc }, // text editor highlight
    { 0x1000204, 0xffeeeff4 }, // caret
    { 0x1001310, 0xff161cfc }, // slider track
    { 0x1001200, 0xff2e2f37 }, // slider background
    { 0x1000100, 0xff2f3038 }, // button
    { 0x1000102, 0xffeeeff4 }, // button text off
    { 0x1000103, 0xffeeeff4 }, // button text on
    { 0x1006501, 0xffeeeff4 }, // toggle text
    { 0x1000a00, 0xffeeeff4 }, // combo text
    { 0x1000b00, 0xff2f3038 }, // combo background
    { 0x1000c00, 0x00000000 }, // combo outline
    { 0x1000700, 0xe628282c }, // menu background
    { 0x1000600, 0xffeeeff4 }, // menu text
    { 0x1000601, 0xff888b99 }, // menu header text
    { 0x1000900, 0xff161cfc }, // menu highlight
    { 0x1000800, 0xffffffff }, // menu highlighted text
    { 0x1001800, 0xff161617 }, // dialog background
    { 0x1001810, 0xffeeeff4 }, // dialog text
    { 0x1001820, 0xff474853 }, // dialog outline
};
} // namespace

TEST (ThemeColours, ColourTableFollowsTheDarkTheme)
{
    orvane::LookAndFeel lnf;

    for (const auto& c : kDarkTable)
    {
        SCOPED_TRACE (juce::String::toHexString (c.id).toStdString());
        ASSERT_TRUE (lnf.isColourSpecified (c.id));
        EXPECT_EQ (lnf.findColour (c.id).getARGB(), c.argb);
    }
}

TEST (ThemeColours, ControlsUsingTheLookAndFeelSeeItsColours)
{
    orvane::LookAndFeel lnf;
    juce::Label label;
    label.setLookAndFeel (&lnf);

    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), 0xffeeeff4u);
    EXPECT_EQ (label.findColour (juce::TextEditor::highlightColourId).getARGB(), 0x80161cfcu);

    label.setLookAndFeel (nullptr);
}

TEST (ThemeColours, ReapplyingTakesColoursFromTheThemeInUse)
{
    const orvane::Theme light { juce::Colour (0xfff0f0f0), juce::Colour (0xffe0e0e0), juce::Colour (0xffd0d0d0),
                                juce::Colour (0xff101010), juce::Colour (0xff707070) };
    orvane::LookAndFeel lnf;
    lnf.theme = &light;
    lnf.applyThemeColours();

    EXPECT_EQ (lnf.findColour (juce::ResizableWindow::backgroundColourId), light.bg);
    EXPECT_EQ (lnf.findColour (juce::AlertWindow::backgroundColourId), light.panel);
    EXPECT_EQ (lnf.findColour (juce::TextButton::buttonColourId), light.control);
    EXPECT_EQ (lnf.findColour (juce::Label::textColourId), light.text);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::headerTextColourId), light.muted);
    // Accents are shared by every theme.
    EXPECT_EQ (lnf.findColour (juce::Slider::trackColourId), orvane::Theme::blue);
}
