// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"

#include <lookandfeel/LookAndFeel.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Draws single controls with orvane::LookAndFeel into small black images and checks chosen pixels.
// Each test sets up a control, passes a fresh image to a draw method, through one of the two
// helpers or its own Graphics, and then samples points inside a shape or just outside it. Because
// the canvas is black, translucent colours are blended over black before they are compared. Size
// and enabled state are read from the control, while hover, press and slider position are passed
// as arguments.
constexpr juce::uint32 kControl = 0xff2f3038;
constexpr juce::uint32 kOutline = 0xff8a8b95;

/** Draws a text button's background as the framework would, on black. */
juce::Image buttonBackground (orvane::LookAndFeel& lnf, juce::TextButton& button, juce::Colour colour, bool highlighted,
                              bool down)
{
    // The image takes the button's size, so the caller must have called setSize first or there
    // would be no pixels to sample.
    auto image = canvas::black (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    lnf.drawButtonBackground (g, button, colour, highlighted, down);
    return image;
}

juce::Image toggleRow (orvane::LookAndFeel& lnf, juce::ToggleButton& toggle, bool highlighted)
{
    // The on/off and enabled states come from the toggle itself; hover is passed by the caller,
    // and the row is drawn as not pressed.
    auto image = canvas::black (toggle.getWidth(), toggle.getHeight());
    juce::Graphics g (image);
    lnf.drawToggleButton (g, toggle, highlighted, false);
    return image;
}
} // namespace

TEST (ControlDrawing, OpaqueButtonIsAPillThatBrightensOnHoverAndDarkensWhenDown)
{
    struct Case
    {
        bool highlighted, down;
        juce::Colour body;
    };

    orvane::LookAndFeel lnf;
    juce::TextButton button;
    button.setSize (100, 24);
    const juce::Colour control (kControl);

    // Down wins over hover: with both flags set, the body has the same darker shade as for down
    // alone.
    for (const auto& c : { Case { false, false, control }, Case { true, false, control.brighter (0.12f) },
                           Case { false, true, control.darker (0.2f) }, Case { true, true, control.darker (0.2f) } })
    {
        SCOPED_TRACE (testing::Message() << "highlighted " << c.highlighted << " down " << c.down);
        const auto image = buttonBackground (lnf, button, control, c.highlighted, c.down);
        EXPECT_TRUE (canvas::near (image.getPixelAt (50, 12), c.body, 1));
        EXPECT_TRUE (canvas::near (image.getPixelAt (0, 0), juce::Colours::black, 1)) << "corners are round";
    }
}

TEST (ControlDrawing, TransparentButtonShowsOnlyItsRimUnlessHoveredOrPressed)
{
    struct Case
    {
        bool highlighted, down, enabled;
        int fillLevel;
        juce::Colour rim;
    };

    orvane::LookAndFeel lnf;
    juce::Component parent;
    juce::TextButton button;
    parent.addAndMakeVisible (button);
    button.setSize (100, 24);
    const juce::Colour outline (kOutline);

    // The disabled rim is the outline at alpha 102, which is 0.4 of 255, so its red level of 0x8a
    // (138) drops to about 55 over black.
    for (const auto& c : { Case { false, false, true, 0, outline }, Case { true, false, true, 0x12, outline },
                           Case { false, true, true, 0x1f, outline },
                           Case { false, false, false, 0, canvas::overBlack (outline.withAlpha ((juce::uint8) 102)) } })
    {
        SCOPED_TRACE (testing::Message() << "highlighted " << c.highlighted << " down " << c.down << " enabled "
                                         << c.enabled);
        // Disabled through the parent: a button counts as enabled only if its parents are.
        parent.setEnabled (c.enabled);
        const auto image = buttonBackground (lnf, button, juce::Colours::transparentBlack, c.highlighted, c.down);
        EXPECT_EQ (image.getPixelAt (50, 12).getRed(), c.fillLevel);
        // Rows 0 and 23 are the first and last of the 24, and column 50 is far from the rounded
        // ends.
        EXPECT_TRUE (canvas::near (image.getPixelAt (50, 0), c.rim, 1));
        EXPECT_TRUE (canvas::near (image.getPixelAt (50, 23), c.rim, 1));
    }
}

TEST (ControlDrawing, DisabledButtonTextIsDrawnAtReducedAlpha)
{
    orvane::LookAndFeel lnf;
    juce::TextButton button ("IIII");
    button.setSize (100, 24);

    const auto textLevel = [&]
    {
        auto image = canvas::black (100, 24);
        juce::Graphics g (image);
        lnf.drawButtonText (g, button, false, false);
        return canvas::brightest (image, image.getBounds());
    };

    const auto enabled = textLevel();
    button.setEnabled (false);
    const auto disabled = textLevel();

    // Stops if the text is missing or faint, because the ratio below would then divide by zero or
    // by a level too small to compare. An enabled level of 200 allows 84 to 96 when disabled.
    ASSERT_GT (enabled, 150);
    EXPECT_NEAR ((double) disabled / enabled, 0.45, 0.03);
}

TEST (ControlDrawing, ToggleSwitchMovesItsKnobAndTurnsGreenWhenOn)
{
    orvane::LookAndFeel lnf;
    juce::ToggleButton toggle ("Keep L/R");
    toggle.setSize (200, 24); // track spans x 164.5 to 194.5 around y 12

    // The layers add up in drawing order: white at alpha 0x0e over black gives level 14, and white
    // at alpha 0x29 over that gives about 53.
    const auto bodyFill = canvas::overBlack (juce::Colour (0x0effffff));
    const auto offTrack = bodyFill.overlaidWith (juce::Colour (0x29ffffff));

    toggle.setToggleState (false, juce::dontSendNotification);
    const auto off = toggleRow (lnf, toggle, false);
    // The knob covers one end of the track and leaves the other bare, so both ends are probed in
    // each state.
    EXPECT_TRUE (canvas::near (off.getPixelAt (173, 12), juce::Colours::white, 1)) << "knob on the left";
    EXPECT_TRUE (canvas::near (off.getPixelAt (190, 12), offTrack, 2));

    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = toggleRow (lnf, toggle, false);
    EXPECT_TRUE (canvas::near (on.getPixelAt (167, 12), juce::Colour (0xff30d158), 1));
    EXPECT_TRUE (canvas::near (on.getPixelAt (186, 12), juce::Colours::white, 1)) << "knob on the right";

    // Column 100 lies between the label text and the switch, where the bare row shows.
    EXPECT_TRUE (canvas::near (off.getPixelAt (100, 12), bodyFill, 1));
    EXPECT_GT (toggleRow (lnf, toggle, true).getPixelAt (100, 12).getRed(), off.getPixelAt (100, 12).getRed());
}

TEST (ControlDrawing, ToggleRowHasARimThatFadesDownwards)
{
    orvane::LookAndFeel lnf;
    juce::ToggleButton toggle ("Keep L/R");
    toggle.setSize (200, 24);
    const auto image = toggleRow (lnf, toggle, false);

    const int top = image.getPixelAt (100, 0).getRed();
    const int bottom = image.getPixelAt (100, 23).getRed();
    const int inside = image.getPixelAt (100, 12).getRed();

    // The margin of 3 keeps a mere rounding difference from passing as a fade.
    EXPECT_GT (top, bottom + 3);
    EXPECT_GT (top, inside);
    EXPECT_EQ (image.getPixelAt (0, 0).getRed(), 0) << "corners are round";
}

TEST (ControlDrawing, DisabledToggleRowIsDrawnAtFullAlpha)
{
    orvane::LookAndFeel lnf;
    juce::ToggleButton toggle ("Keep L/R");
    toggle.setSize (200, 24);
    // Switched on, so that the green track is part of the comparison and would reveal fading.
    toggle.setToggleState (true, juce::dontSendNotification);

    const auto enabled = toggleRow (lnf, toggle, false);
    toggle.setEnabled (false);
    const auto disabled = toggleRow (lnf, toggle, false);

    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (enabled.getPixelAt (x, y), disabled.getPixelAt (x, y)) << x << ", " << y;
}

TEST (ControlDrawing, SliderFillStartsAtTheRightOrigin)
{
    // A range symmetric about zero fills from the centre, the level range from its left end, and
    // fillFrom replaces either origin. With -70 to 10 and fillFrom 0, the origin is 70 / 80 of
    // 200, x 175; a value of -30 puts the thumb at x 100, so columns 100 to 175 are filled.
    struct Case
    {
        const char* name;
        double minimum, maximum, value;
        // Empty leaves the property unset, which differs from a fillFrom of 0.
        std::optional<double> fillFrom;
        std::vector<int> filled, unfilled;
    };

    // Width 200: the fill covers rows 8 to 11, the rail only rows 9 and 10.
    const Case cases[] = {
        { "symmetric, right of centre", -90.0, 90.0, 45.0, {}, { 105, 145 }, { 20, 95, 160 } },
        { "symmetric, left of centre", -90.0, 90.0, -45.0, {}, { 55, 95 }, { 40, 105 } },
        { "level range fills from the left", -70.0, 10.0, -30.0, {}, { 2, 50, 97 }, { 103, 150 } },
        { "fillFrom zero, below it", -70.0, 10.0, -30.0, 0.0, { 103, 170 }, { 50, 97, 180, 195 } },
        { "fillFrom zero, above it", -70.0, 10.0, 5.0, 0.0, { 177, 185 }, { 150, 170, 190 } },
        { "fillFrom overrides symmetry", -90.0, 90.0, 45.0, -90.0, { 5, 95, 145 }, { 155 } },
        { "value at the origin fills nothing", -90.0, 90.0, 0.0, {}, {}, { 50, 95, 105, 150 } },
    };

    orvane::LookAndFeel lnf;
    const juce::Colour blue (0xff161cfc);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lnf);
        slider.setRange (c.minimum, c.maximum);

        if (c.fillFrom)
            slider.getProperties().set ("fillFrom", *c.fillFrom);

        // The draw call takes the thumb's position in pixels, and the case's value is not set on
        // the slider itself. For 45 in -90 to 90 the proportion is 0.75, so pos is 150.
        const auto pos = 200.0f * (float) slider.valueToProportionOfLength (c.value);
        auto image = canvas::black (200, 20);
        {
            juce::Graphics g (image);
            lnf.drawLinearSlider (g, 0, 0, 200, 20, pos, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
        }

        for (auto x : c.filled)
            EXPECT_TRUE (canvas::near (image.getPixelAt (x, 8), blue, 1)) << "filled at " << x;

        for (auto x : c.unfilled)
        {
            // Row 8 is touched by the fill but not by the rail, so black there proves that the
            // fill is absent, while row 9 must still show the rail.
            EXPECT_TRUE (canvas::near (image.getPixelAt (x, 8), juce::Colours::black, 1)) << "unfilled at " << x;
            EXPECT_TRUE (canvas::near (image.getPixelAt (x, 9), juce::Colour (0xff2e2f37), 1)) << "rail at " << x;
        }

        // The thumb is two pixels wide and centred on pos: 187.5 gives column 187. Column 198 is
        // the last where both pixels fit into 200. Row 4 is above fill and rail.
        const auto thumbColumn = juce::jlimit (0, 198, (int) std::ceil (pos - 1.0f));
        EXPECT_TRUE (canvas::near (image.getPixelAt (thumbColumn, 4), juce::Colour (0xffeeeff4), 1)) << "thumb";
        slider.setLookAndFeel (nullptr);
    }
}

TEST (ControlDrawing, DisabledSliderTrackFadesAndThumbStaysInside)
{
    orvane::LookAndFeel lnf;
    juce::Component parent;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    parent.addAndMakeVisible (slider);
    // The slider has no look and feel of its own and inherits this one, just as it inherits being
    // disabled from the parent.
    parent.setLookAndFeel (&lnf);
    slider.setRange (-70.0, 10.0);
    parent.setEnabled (false);

    auto image = canvas::black (200, 20);
    {
        juce::Graphics g (image);
        lnf.drawLinearSlider (g, 0, 0, 200, 20, 200.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
    }

    EXPECT_TRUE (canvas::near (image.getPixelAt (100, 8), canvas::overBlack (juce::Colour (0x66161cfc)), 1));
    // Centred on x 200, the thumb would cover column 199 but leave 198 black, so this is the pixel
    // that shows it was moved inwards.
    EXPECT_TRUE (canvas::near (image.getPixelAt (198, 4), juce::Colour (0xffeeeff4), 1))
        << "thumb kept within the track";
    EXPECT_TRUE (canvas::near (image.getPixelAt (199, 4), juce::Colour (0xffeeeff4), 1));
    parent.setLookAndFeel (nullptr);
}

TEST (ControlDrawing, ComboBoxArrowSitsFifteenPixelsFromTheRightEdge)
{
    orvane::LookAndFeel lnf;
    juce::ComboBox box;
    // The box asks its look and feel to place the label, so the label bounds checked at the end
    // depend on this call.
    box.setLookAndFeel (&lnf);
    box.setBounds (0, 0, 120, 24);

    auto image = canvas::black (120, 24);
    {
        juce::Graphics g (image);
        lnf.drawComboBox (g, 120, 24, false, 0, 0, 120, 24, box);
    }

    // Anything brighter than the faint body, away from the rim, belongs to the arrow.
    juce::Rectangle<int> ink;

    for (int y = 2; y < 22; ++y)
        for (int x = 2; x < 118; ++x)
            if (image.getPixelAt (x, y).getRed() > 60)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR (ink.getCentreX(), 105, 1) << "centred at width - 15";
    EXPECT_NEAR (ink.getCentreY(), 12, 1) << "centred vertically";
    EXPECT_NEAR (ink.getWidth(), 8, 1) << "7 wide plus the stroke";
    EXPECT_NEAR (ink.getHeight(), 5, 1) << "3.5 high plus the stroke";
    // At the centre column, the tip of a downward arrow is near row 13, while row 10 falls into
    // its open side.
    EXPECT_GT (image.getPixelAt (105, 13).getRed(), image.getPixelAt (105, 10).getRed()) << "points down";

    auto* label = box.getChildComponent (0);
    ASSERT_NE (label, nullptr);
    // The label ends at x 98, which leaves 22 pixels on the right for the arrow.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (12, 0, 86, 24));

    box.setLookAndFeel (nullptr);
}
