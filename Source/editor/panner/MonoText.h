// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace orvane
{

/** Draws numbers right-aligned with every ASCII digit as wide as "0", so that
    readouts do not jitter as their values change. Each character is laid out
    once and kept, since the readouts are drawn on every frame. */
class MonoText
{
public:
    MonoText (const juce::Font& font, float height);

    /** Draws `text` so that it ends at x = `right`, in the colour the caller set. */
    void drawMono (juce::Graphics&, const juce::String& text, float right, float y) const;

private:
    struct Glyph
    {
        float width;
        juce::GlyphArrangement layout; // centred in a box from -2 to width + 2
    };

    const Glyph& glyphFor (juce::juce_wchar) const;

    juce::Font font;
    float height;
    float digitWidth;
    mutable std::map<juce::juce_wchar, Glyph> glyphs;
};
} // namespace orvane
