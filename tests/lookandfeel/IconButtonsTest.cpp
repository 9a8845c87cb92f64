// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"

#include <lookandfeel/ChevronButton.h>
#include <lookandfeel/DotsButton.h>

#include <gtest/gtest.h>

namespace
{
// Paints chevron and dots buttons through their own paint code and measures the result, since
// small antialiased shapes have few exact pixel values. A button is painted in whatever state it
// has at that moment, so tests set the state first. Opacity is read from a transparent canvas,
// where alpha is pure ink, and colours from a black one. The dots are judged by area and centre of
// mass rather than by single pixels.
juce::Image paintButton (juce::Button& button, juce::Image image)
{
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    return image;
}

/** The most opaque pixel among the four around a point. */
int inkAround (const juce::Image& image, juce::Point<float> p)
{
    int best = 0;

    // Pixel n has its centre at n + 0.5, so this range takes the two nearest centres on each axis:
    // 9.75 gives columns 9 and 10, and 12 gives 11 and 12.
    for (int y = (int) std::floor (p.y - 0.5f); y <= (int) std::floor (p.y + 0.5f); ++y)
        for (int x = (int) std::floor (p.x - 0.5f); x <= (int) std::floor (p.x + 0.5f); ++x)
            best = std::max (best, (int) image.getPixelAt (x, y).getAlpha());

    return best;
}

/** How much of each pixel is dot rather than body, summed per third of the row of dots. */
struct DotMass
{
    // A fully covered pixel adds 1 and a half covered one 0.5, so the sum approximates the dot's
    // area in pixels.
    double mass[3] {};
    double centreX[3] {};
    double centreY = 0.0;
};

DotMass measureDots (const juce::Image& image, juce::Rectangle<int> area, float splitLeft, float splitRight,
                     juce::Colour body, juce::Colour dot)
{
    DotMass m;
    double totalMass = 0.0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // Places the red level between body and dot: with a body of 40 and a dot of 200, a
            // pixel of 120 gives 0.5. The two colours must differ in red, and the area must stay
            // inside the body.
            const auto t = (image.getPixelAt (x, y).getRed() - body.getRed()) / (double) (dot.getRed() - body.getRed());
            const auto cx = x + 0.5;
            const auto third = cx < splitLeft ? 0 : (cx < splitRight ? 1 : 2);
            m.mass[third] += t;
            m.centreX[third] += t * cx;
            m.centreY += t * (y + 0.5);
            totalMass += t;
        }
    }

    // Turns the weighted sums into averages. A third without a dot has no mass and gives NaN,
    // which fails the caller's comparison.
    for (int i = 0; i < 3; ++i)
        m.centreX[i] /= m.mass[i];

    m.centreY /= totalMass;
    return m;
}
} // namespace

TEST (IconButtons, ChevronPointsWhereItsDirectionSays)
{
    struct Case
    {
        int direction;
        juce::Point<float> tip, open;
    };

    // A 24 by 24 button: centre (12, 12), tip 2.25 from the centre, the open side 2.25 the other way.
    for (const auto& c : { Case { orvane::ChevronButton::pointsLeft, { 9.75f, 12.0f }, { 14.25f, 12.0f } },
                           Case { orvane::ChevronButton::pointsRight, { 14.25f, 12.0f }, { 9.75f, 12.0f } },
                           Case { orvane::ChevronButton::pointsUp, { 12.0f, 9.75f }, { 12.0f, 14.25f } },
                           Case { orvane::ChevronButton::pointsDown, { 12.0f, 14.25f }, { 12.0f, 9.75f } } })
    {
        SCOPED_TRACE (c.direction);
        orvane::ChevronButton button ({}, c.direction);
        button.setSize (24, 24);
        const auto image = paintButton (button, canvas::transparent (24, 24));

        EXPECT_GT (inkAround (image, c.tip), 200);
        EXPECT_EQ (inkAround (image, c.open), 0);
        // Nothing may be drawn near the corner, so the chevron has no body behind it.
        EXPECT_EQ (inkAround (image, { 2.0f, 2.0f }), 0);
    }
}

TEST (IconButtons, ChevronLightsUpOnHoverAndDrawsNothingForAnUnknownDirection)
{
    orvane::ChevronButton button;
    button.setSize (24, 24);
    const juce::Point<float> tip { 14.25f, 12.0f };

    const auto colourAtTip = [&]
    {
        const auto image = paintButton (button, canvas::black (24, 24));
        // These are the same four pixels that inkAround reads for the tip: columns 13 and 14, rows
        // 11 and 12.
        return canvas::brightest (image, { 13, 11, 2, 2 });
    };

    const auto normal = colourAtTip();
    button.setState (juce::Button::buttonOver);
    const auto hover = colourAtTip();
    button.setState (juce::Button::buttonDown);
    const auto down = colourAtTip();

    EXPECT_NEAR (normal, 0x99, 0x14) << "0xff888b99 at near-full coverage";
    EXPECT_NEAR (hover, 0xf4, 0x14);
    EXPECT_EQ (down, hover);
    EXPECT_GT (inkAround (paintButton (button, canvas::transparent (24, 24)), tip), 200);

    // The direction is read when painting, and 4 matches none of the four, so the image must stay
    // empty instead of showing a default arrow.
    button.direction = 4;
    const auto image = paintButton (button, canvas::transparent (24, 24));

    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (IconButtons, DotsAreSizedAndSpacedFromTheBodyHeight)
{
    struct Case
    {
        int width, height;
        float radius, spacing;
    };

    // 28 high: body 26, radius 0.085 * 26 = 2.21, spacing 3.4 * 2.21; 12 high: radius floored at 1.
    for (const auto& c : { Case { 60, 28, 2.21f, 7.514f }, Case { 40, 12, 1.0f, 3.4f } })
    {
        SCOPED_TRACE (c.height);
        orvane::DotsButton button;
        button.setSize (c.width, c.height);
        const auto image = paintButton (button, canvas::black (c.width, c.height));

        const auto cx = (float) c.width / 2.0f;
        const auto cy = (float) c.height / 2.0f;
        // Wide enough for all three dots: at width 60 it spans x 18 to 42, and the dots reach from
        // about 20.3 to 39.7.
        const auto area = juce::Rectangle<int> (c.width / 2 - 12, 3, 24, c.height - 6);
        const auto dots = measureDots (image, area, cx - c.spacing / 2.0f, cx + c.spacing / 2.0f, button.fillColour,
                                       button.dotColour);
        // The area of a circle: a radius of 2.21 gives about 15.3 pixels, and 1 gives about 3.1.
        const auto expectedMass = juce::MathConstants<double>::pi * c.radius * c.radius;

        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_NEAR (dots.mass[i], expectedMass, 0.08 * expectedMass);
            EXPECT_NEAR (dots.centreX[i], cx + (float) (i - 1) * c.spacing, 0.1);
        }

        EXPECT_NEAR (dots.centreY, cy, 0.1);
    }
}

TEST (IconButtons, DotsButtonDarkensWhenDownAndBrightensOnHover)
{
    orvane::DotsButton button;
    button.setSize (60, 28);
    const auto bodyAt = [&]
    {
        // Column 8 is body left of the dots, and opaque, so the colours can be compared exactly.
        return paintButton (button, canvas::black (60, 28)).getPixelAt (8, 14);
    };

    EXPECT_EQ (bodyAt(), button.fillColour);

    button.setState (juce::Button::buttonOver);
    EXPECT_EQ (bodyAt(), button.fillColour.brighter (0.15f));
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (bodyAt(), button.fillColour.darker (0.25f));
}
