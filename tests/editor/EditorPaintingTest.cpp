// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"
#include "PixelCount.h"

#include <TestOutput.h>

#include <gtest/gtest.h>

namespace
{

/** Pixels of a design-space rectangle, in the 1.2 times larger window. */
juce::Rectangle<int> pixelsOf (float x, float y, float w, float h)
{
    // Position and size are each rounded after scaling: (14, 10, 90, 20) becomes (17, 12, 108,
    // 24).
    return juce::Rectangle<float> (x, y, w, h).transformedBy (juce::AffineTransform::scale (1.2f)).toNearestInt();
}

bool nearlyWhite (juce::Colour c)
{
    // All three channels have to pass, so tinted text and the faint edges of white letters don't
    // count.
    return c.getRed() > 220 && c.getGreen() > 220 && c.getBlue() > 220;
}
} // namespace

TEST (EditorPainting, HeaderNamesTheOutputLayout)
{
    // Channel counts without a name of their own, here 9 and 0, read as the number followed by
    // "ch".
    const std::pair<int, const char*> cases[] = { { 12, "7.1.4" }, { 10, "7.1.2" }, { 8, "7.1" }, { 6, "5.1" },
                                                  { 2, "Stereo" }, { 9, "9 ch" },   { 0, "0 ch" } };
    for (auto [channels, name] : cases)
        EXPECT_EQ (orvane::EditorBackdrop::layoutName (channels), name);
}

TEST (EditorPainting, WindowShowsHeaderCardsAndValues)
{
    EditorRig rig;
    auto& e = *rig.editor;
    rig.automate ("out_gain", -6.0f);
    rig.tick();

    // The design space is 740 by 600: 740 x 1.2 = 888 and 600 x 1.2 = 720.
    EXPECT_EQ (e.getWidth(), 888);
    EXPECT_EQ (e.getHeight(), 720);
    EXPECT_EQ (orvane::EditorInternals::panner (e).getBounds(), juce::Rectangle<int> (8, 42, 724, 448))
        << "children are placed in design units";
    EXPECT_EQ (orvane::EditorInternals::panner (e).getTransform(), juce::AffineTransform::scale (1.2f));

    const auto image = e.createComponentSnapshot (e.getLocalBounds());
    // These stop the test, because the pixel positions below mean nothing in a picture of another
    // size.
    ASSERT_EQ (image.getWidth(), 888);
    ASSERT_EQ (image.getHeight(), 720);
    writeTestPicture (image, "editor.png");

    // The title in white, the layout in the muted grey.
    EXPECT_GT (countPixels (image, pixelsOf (14, 10, 90, 20), nearlyWhite), 40);
    // A pixel counts as muted when its red is within 24 of the theme's and its blue is above its
    // red, which leaves out white and neutral greys.
    const auto muted = orvane::darkTheme.muted;
    EXPECT_GT (countPixels (image, pixelsOf (450, 10, 100, 20),
                            [muted] (juce::Colour c)
                            { return std::abs (c.getRed() - muted.getRed()) < 24 && c.getBlue() > c.getRed(); }),
               20);
    EXPECT_GT (countPixels (image, pixelsOf (558, 10, 36, 20), nearlyWhite), 10) << "the mode switch lights Matrix";
    EXPECT_EQ (countPixels (image, pixelsOf (600, 10, 44, 20), nearlyWhite), 0) << "and leaves Spectral dim";
    // The two halves meet at 672, so a lit letter that strays into B's half fails the next check.
    EXPECT_GT (countPixels (image, pixelsOf (650, 10, 22, 20), nearlyWhite), 10) << "the A | B switch lights A";
    EXPECT_EQ (countPixels (image, pixelsOf (672, 10, 22, 20), nearlyWhite), 0) << "and leaves B dim";

    // The strip card is lighter than the bare background just outside it.
    const auto inCard = image.getPixelAt (14, 650);
    // Window pixels, not design units: 14 is about 11.7 units in, 3 is 2.5. Both lie on the same
    // row, so shading from top to bottom can't make the difference.
    const auto outside = image.getPixelAt (3, 650);
    EXPECT_GT (inCard.getBrightness(), outside.getBrightness() + 0.02f);

    // The output label shows its value in white, the captions above the strip too.
    EXPECT_GT (countPixels (image, pixelsOf (630, 533, 93, 24), nearlyWhite), 40);
    EXPECT_GT (countPixels (image, pixelsOf (24, 510, 85, 20), nearlyWhite), 30);

    // The grain: the same texture every time, never flat.
    const auto again = e.createComponentSnapshot (e.getLocalBounds());
    // A grain drawn anew for each paint would differ between the two pictures and flicker on
    // screen.
    EXPECT_EQ (again.getPixelAt (3, 400), image.getPixelAt (3, 400));
    // Rests on two particular neighbours of a fixed texture; another texture could happen to have
    // them equal.
    EXPECT_NE (image.getPixelAt (3, 400), image.getPixelAt (4, 400));
}

TEST (EditorPainting, TheHeaderFollowsALayoutChangeOfTheHost)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Covers the part of the header where the layout's name stands, 120 by 48 pixels once scaled.
    const auto header = pixelsOf (450, 0, 100, 40);
    const auto before = e.createComponentSnapshot (header);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::create5point1());
    // Stops the test if the layout is refused, as the header would then rightly stay the same.
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    // The second picture is taken only after this tick, which gives the editor its chance to
    // notice the new layout.
    rig.tick();

    const auto after = e.createComponentSnapshot (header);
    // Both snapshots hold just the header area, so their pixels are counted from 0 and not from
    // the area's place in the window.
    int differing = 0;
    for (int y = 0; y < header.getHeight(); ++y)
        for (int x = 0; x < header.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20) << "7.1.4 became 5.1";
}
