// SPDX-License-Identifier: GPL-3.0-or-later
#include "MonoText.h"

#include "PannerText.h"

namespace orvane
{

// Draws a string from its right end, stepping left by one cell width per character. drawMono takes
// each laid-out glyph from glyphFor, which builds it on first use and keeps it for this font and
// height.
MonoText::MonoText (const juce::Font& fontToUse, float heightToUse)
    : font (fontToUse), height (heightToUse), digitWidth (orvane::panner::textWidth (fontToUse, "0"))
{
}

void MonoText::drawMono (juce::Graphics& g, const juce::String& text, float right, float y) const
{
    for (auto i = text.length(); --i >= 0;)
    {
        const auto& glyph = glyphFor (text[i]);
        right -= glyph.width;
        glyph.layout.draw (g, juce::AffineTransform::translation (right, y));
    }
}

const MonoText::Glyph& MonoText::glyphFor (juce::juce_wchar c) const
{
    constexpr float kSlack = 2.0f; // lets a glyph overhang its cell a little without being cut

    if (const auto found = glyphs.find (c); found != glyphs.end())
        return found->second;

    const auto character = juce::String::charToString (c);
    // Only ASCII digits share the width of "0"; a sign, point or letter keeps its own measured
    // width.
    const auto width = c >= '0' && c <= '9' ? digitWidth : orvane::panner::textWidth (font, character);

    juce::GlyphArrangement layout;
    layout.addCurtailedLineOfText (font, character, 0.0f, 0.0f, width + 2.0f * kSlack, false);
    layout.justifyGlyphs (0, layout.getNumGlyphs(), -kSlack, 0.0f, width + 2.0f * kSlack, height,
                          juce::Justification::centred);

    // Map elements stay put as others are added, so the returned reference remains valid.
    return glyphs.emplace (c, Glyph { width, std::move (layout) }).first->second;
}
} // namespace orvane
