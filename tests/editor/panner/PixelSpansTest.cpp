// SPDX-License-Identifier: GPL-3.0-or-later
#include <editor/panner/PixelSpans.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Holds the hand-written pixel writers to JUCE's software renderer, byte for byte. PixelSpans
// traces a path first, and its spans are then blended or copied into an open BitmapData, while
// copyPixels works on a rectangle. Each BitmapData and Graphics lives in a block that ends before
// the pictures are compared. The pictures are created uncleared, so picture() must fill them
// before use.
juce::Image picture (juce::Image::PixelFormat format, juce::Colour fill)
{
    juce::Image image (format, 40, 30, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), fill);
    return image;
}

bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    // Compares only the pixels of each row, since lines may end in padding with arbitrary bytes.
    // Both images must share size and format, because the extent comes from the first alone.
    const juce::Image::BitmapData x (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData y (b, juce::Image::BitmapData::readOnly);
    for (int row = 0; row < a.getHeight(); ++row)
        if (std::memcmp (x.getLinePointer (row), y.getLinePointer (row), (size_t) (x.width * x.pixelStride)) != 0)
            return false;
    return true;
}

juce::Path dot (float x, float y, float radius)
{
    juce::Path path;
    path.addEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
    return path;
}
} // namespace

// The cached pictures depend on this: a traced fill blended by hand gives the renderer's bytes.
TEST (PixelSpans, BlendLeavesTheBytesTheRenderersFillLeaves)
{
    const juce::Colour ink (0x66a0bee6), ground (0xff26262a);
    // Small dots at fractional positions are nearly all edge, so they test partial coverage; the
    // last, 7.2 pixels in radius once scaled, adds a solid interior.
    const struct
    {
        float x, y, radius, scale;
    } cases[] = { { 10.0f, 8.0f, 0.9f, 1.0f },
                  { 10.3f, 8.7f, 0.9f, 1.5f },
                  { 7.45f, 6.2f, 0.9f, 2.0f },
                  { 9.5f, 7.5f, 6.0f, 1.2f } };

    for (const auto& c : cases)
    {
        const auto path = dot (c.x, c.y, c.radius);
        const auto transform = juce::AffineTransform::scale (c.scale);

        auto filled = picture (juce::Image::RGB, ground);
        {
            juce::Graphics g (filled);
            g.addTransform (transform);
            g.setColour (ink);
            g.fillPath (path);
        }

        auto blended = picture (juce::Image::RGB, ground);
        orvane::PixelSpans spans;
        spans.trace (path, transform);
        {
            juce::Image::BitmapData pixels (blended, juce::Image::BitmapData::readWrite);
            spans.blend (pixels, ink.getPixelARGB(), blended.getBounds());
        }

        EXPECT_TRUE (sameBytes (blended, filled)) << "at " << c.x << ", " << c.y << " scale " << c.scale;
        // Two untouched pictures would also match each other, so this makes sure that the blend
        // drew something.
        EXPECT_FALSE (sameBytes (blended, picture (juce::Image::RGB, ground)));
    }
}

// The writers move 3-byte pixels: a picture of another format (a platform's native image can be
// ARGB) would get the wrong bytes, so it is left as it is.
TEST (PixelSpans, WritersLeaveAnythingButRgbAlone)
{
    orvane::PixelSpans spans;
    spans.trace (dot (12.0f, 10.0f, 5.0f), {});

    const auto before = picture (juce::Image::ARGB, juce::Colours::black);
    // A juce::Image is a handle to shared pixels, so a plain copy would change along with the
    // original and the comparison would pass whatever was written.
    auto argb = before.createCopy();
    const auto source = picture (juce::Image::ARGB, juce::Colours::white);
    {
        juce::Image::BitmapData pixels (argb, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        spans.blend (pixels, juce::Colours::red.getPixelARGB(), argb.getBounds());
        spans.copyRows (pixels, from);
        orvane::copyPixels (pixels, from, argb.getBounds());
    }
    EXPECT_TRUE (sameBytes (argb, before));

    auto rgb = picture (juce::Image::RGB, juce::Colours::black);
    const auto rgbSource = picture (juce::Image::RGB, juce::Colours::white);
    {
        juce::Image::BitmapData pixels (rgb, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData from (rgbSource, juce::Image::BitmapData::readOnly);
        // The same call does write to RGB, so the format is what stopped it above. The rectangle
        // covers columns 5 to 14: 6 turns white and 16 stays black.
        orvane::copyPixels (pixels, from, { 5, 5, 10, 10 });
    }
    EXPECT_EQ (rgb.getPixelAt (6, 6), juce::Colours::white);
    EXPECT_EQ (rgb.getPixelAt (16, 6), juce::Colours::black);
}
