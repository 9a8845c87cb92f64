// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerText.h"

#include "PannerScene.h"

#include <lookandfeel/Fonts.h>

#include <cmath>

namespace orvane::panner
{
// Supplies the panner's font, its angle and level strings and the width of a line of text, all
// without stored state.
juce::Font font (float size, bool bold)
{
    return orvane::mulish (size, bold ? juce::Font::bold : juce::Font::plain);
}

juce::String fmtPan (double azimuth, bool paired)
{
    // The sign is dropped because ± covers both sides: -29.6 becomes ±30°.
    const auto degrees = juce::String (paired ? juce::roundToInt (std::abs (azimuth)) : 0) + kDegreeSign;
    return paired ? juce::String::charToString (kPlusMinusSign) + degrees : degrees;
}

juce::String fmtDb (double db)
{
    if (db <= kOffThresholdDb)
        return "Off";

    // Rounded before the sign is chosen, so -0.04 shows as "0.0 dB" without a minus.
    const auto r = std::round (db * 10.0) / 10.0;
    const auto sign =
        r < 0.0 ? juce::String::charToString (kMinusSign) : (r > 0.0 ? juce::String ("+") : juce::String());
    return sign + juce::String (std::abs (r), 1) + " dB";
}

float textWidth (const juce::Font& f, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (f, text, 0.0f, 0.0f);
    // The true counts whitespace in the width.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace orvane::panner
