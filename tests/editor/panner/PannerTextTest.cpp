// SPDX-License-Identifier: GPL-3.0-or-later
#include <editor/panner/MonoText.h>
#include <editor/panner/PannerText.h>

#include <gtest/gtest.h>

using namespace orvane::panner;

namespace
{
// Checks the text shown for pan and level, then draws two levels to see that their characters line
// up. Expected strings are spelled as UTF-8 bytes and go through utf8(), because the plain char
// constructor of juce::String is meant for ASCII. Several literals are split after an escape: in
// one piece, the digits that follow would be read as part of the hex number.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

TEST (PannerText, PanShowsTheWholeDegreeRoundedHalfToEven)
{
    struct Case
    {
        double azimuth;
        bool paired;
        const char* text;
    };

    // The two halves show the rounding: 29.5 goes up to 30 and 30.5 goes down to 30, the even
    // neighbour both times. An unpaired source reads 0 whatever its azimuth, even at 45.
    for (const auto& c : { Case { 30.0, true,
                                  "\xc2\xb1"
                                  "30\xc2\xb0" },
                           Case { -110.0, true,
                                  "\xc2\xb1"
                                  "110\xc2\xb0" },
                           Case { 29.5, true,
                                  "\xc2\xb1"
                                  "30\xc2\xb0" },
                           Case { 30.5, true,
                                  "\xc2\xb1"
                                  "30\xc2\xb0" },
                           Case { -180.0, true,
                                  "\xc2\xb1"
                                  "180\xc2\xb0" },
                           Case { 0.0, false, "0\xc2\xb0" }, Case { 45.0, false, "0\xc2\xb0" } })
        EXPECT_EQ (fmtPan (c.azimuth, c.paired), utf8 (c.text)) << c.azimuth;
}

TEST (PannerText, LevelShowsOneDecimalWithATrueMinusSign)
{
    struct Case
    {
        double db;
        const char* text;
    };

    // Unlike the pan, a half goes away from zero here: 0.05 gives +0.1 and -0.05 gives 0.1 with a
    // minus. A value that rounds to zero loses its sign, as -0.04 does, and the text turns to Off
    // between -69.4 and -69.5.
    for (const auto& c :
         { Case { -3.04, "\xe2\x88\x92"
                         "3.0 dB" },
           Case { 2.05, "+2.1 dB" }, Case { 0.05, "+0.1 dB" }, Case { -0.04, "0.0 dB" }, Case { 0.0, "0.0 dB" },
           Case { -0.05, "\xe2\x88\x92"
                         "0.1 dB" },
           Case { -12.5, "\xe2\x88\x92"
                         "12.5 dB" },
           Case { -60.0, "\xe2\x88\x92"
                         "60.0 dB" },
           Case { -69.4, "\xe2\x88\x92"
                         "69.4 dB" },
           Case { -69.5, "Off" }, Case { -90.0, "Off" } })
        EXPECT_EQ (fmtDb (c.db), utf8 (c.text)) << c.db;
}

TEST (PannerText, MonoDigitsKeepTheirColumns)
{
    // "-1.1 dB" and "-8.8 dB" must put their characters in the same columns.
    const orvane::MonoText mono (font (10.0f, true), 20.0f);
    const auto columns = [&] (const juce::String& text)
    {
        // The image starts transparent, so alpha above 0 means ink, faint edges included. The 20
        // columns past the anchor at 100 let an overrun show.
        juce::Image image (juce::Image::ARGB, 120, 20, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        mono.drawMono (g, text, 100.0f, 0.0f);

        // Without ink these stay at 120 and 0. juce::Range then lifts the end to 120, and the
        // check against 100 fails instead of passing on an empty picture.
        int left = image.getWidth(), right = 0;

        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }

        return juce::Range<int> (left, right);
    };

    const auto narrow = columns (fmtDb (-1.1));
    const auto wide = columns (fmtDb (-8.8));
    EXPECT_LE (narrow.getEnd(), 100);
    EXPECT_GE (narrow.getEnd(), 90) << "right-aligned at 100";
    EXPECT_NEAR (narrow.getStart(), wide.getStart(), 1) << "the minus sign does not move with the digits";
}
