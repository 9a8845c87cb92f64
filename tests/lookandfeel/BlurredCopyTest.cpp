// SPDX-License-Identifier: GPL-3.0-or-later
#include <lookandfeel/BlurredCopy.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Counted in pixels of the reduced image, not of the source. The reach of 27 pixels in the edge
// test follows from this value.
constexpr int kRadius = 9;

// The memory is not cleared on creation because clear() then overwrites every pixel. It replaces
// rather than blends, so a translucent colour is stored with its own alpha.
juce::Image filled (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    return image;
}

/** The stored, premultiplied pixel, compared directly so that rounding in
    unpremultiplied form does not hide or invent differences. */
juce::PixelARGB storedPixel (const juce::Image& image, int x, int y)
{
    // The cast is valid only for ARGB images. The pixel is returned by value because the mapping
    // ends with this function.
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y));
}

bool sameWithin (juce::PixelARGB a, juce::PixelARGB b, int tolerance)
{
    return std::abs (a.getAlpha() - b.getAlpha()) <= tolerance && std::abs (a.getRed() - b.getRed()) <= tolerance &&
           std::abs (a.getGreen() - b.getGreen()) <= tolerance && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

std::string describe (juce::PixelARGB p)
{
    return juce::String::formatted ("a %d r %d g %d b %d", p.getAlpha(), p.getRed(), p.getGreen(), p.getBlue())
        .toStdString();
}
} // namespace

TEST (BlurredCopy, ResultIsAQuarterOfTheSourceAndNeverEmpty)
{
    struct Case
    {
        int width, height, expectedWidth, expectedHeight;
    };

    // Sizes are divided by four and rounded down, but not below 1: 888 by 720 gives 222 by 180,
    // while 9 by 2 gives 2 by 1.
    for (const auto& c : { Case { 888, 720, 222, 180 }, Case { 3, 3, 1, 1 }, Case { 1, 1, 1, 1 }, Case { 9, 2, 2, 1 },
                           Case { 400, 4, 100, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.width << "x" << c.height);
        const auto result = orvane::blurredCopy (filled (c.width, c.height, juce::Colours::grey), kRadius);
        EXPECT_EQ (result.getWidth(), c.expectedWidth);
        EXPECT_EQ (result.getHeight(), c.expectedHeight);
        EXPECT_EQ (result.getFormat(), juce::Image::ARGB);
    }

    // A null image gives a null image back, not one of the minimum size.
    EXPECT_TRUE (orvane::blurredCopy (juce::Image(), kRadius).isNull());
}

TEST (BlurredCopy, UniformImagesStayUniformAndKeepTheirColour)
{
    // Translucent colours test the premultiplication round trip; the edges test edge extension.
    // The framework's rescale leaves the last column a little translucent, hence a tolerance of 2.
    for (const auto colour : { juce::Colour (0xff3fc6b8), juce::Colour (0x80ff0000), juce::Colour (0x40206080),
                               juce::Colour (0x00000000), juce::Colour (0xffffffff) })
    {
        SCOPED_TRACE (colour.toDisplayString (true).toStdString());
        const auto source = filled (120, 80, colour);
        // The source is uniform, so one pixel stands for all of it. Taking it from the source as
        // stored includes the rounding of premultiplication in the expected value.
        const auto expected = storedPixel (source, 0, 0);
        const auto result = orvane::blurredCopy (source, kRadius);

        for (int y = 0; y < result.getHeight(); ++y)
            for (int x = 0; x < result.getWidth(); ++x)
                ASSERT_TRUE (sameWithin (storedPixel (result, x, y), expected, 2))
                    << x << ", " << y << ": " << describe (storedPixel (result, x, y)) << " vs " << describe (expected);
    }
}

TEST (BlurredCopy, EdgesBlurAcrossAndImageBordersExtendTheEdgePixel)
{
    // White left half, black right half: 100 by 1 after the quarter scale.
    juce::Image source (juce::Image::ARGB, 400, 4, false);
    // The edge at 200 falls on a multiple of four, so after scaling it lies exactly between pixels
    // 49 and 50.
    source.clear ({ 0, 0, 200, 4 }, juce::Colours::white);
    source.clear ({ 200, 0, 200, 4 }, juce::Colours::black);

    const auto result = orvane::blurredCopy (source, kRadius);
    ASSERT_EQ (result.getWidth(), 100);

    const auto level = [&] (int x)
    {
        // The picture is grey throughout, so one channel is enough.
        return (int) result.getPixelAt (x, 0).getRed();
    };

    // Three passes of radius 9 reach 27 pixels; the border pixel sees only extended white.
    EXPECT_EQ (level (0), 255);
    EXPECT_EQ (level (99), 0);
    // Without a blur pixel 49 would be 255 and pixel 50 would be 0. The bounds require each to
    // have moved towards the other side without crossing the middle.
    EXPECT_GT (level (49), 128);
    EXPECT_LT (level (49), 240);
    EXPECT_LT (level (50), 128);
    EXPECT_GT (level (50), 15);

    for (int x = 0; x < 100; ++x)
    {
        // Black and white mirror each other, so pixels at equal distances from the edge, such as
        // 49 and 50, must add up to 255 apart from rounding.
        ASSERT_NEAR (level (x) + level (99 - x), 255, 2) << "symmetric about the edge at " << x;
        ASSERT_GE (result.getPixelAt (x, 0).getAlpha(), 253);
    }
}
