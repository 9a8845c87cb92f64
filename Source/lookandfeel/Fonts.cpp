// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fonts.h"

#if ORVANE_EMBEDDED_MULISH
#include <OrvaneFonts.h>
#endif

namespace orvane
{
namespace
{
// Builds the editor's fonts from an embedded typeface where one loads, and from the family name
// otherwise. mulish asks embeddedTypeface for the regular or bold face and takes a null answer as
// the signal to look the name up.
constexpr const char* kTypefaceName = "Mulish";

#if ORVANE_EMBEDDED_MULISH
juce::Typeface::Ptr loadTypeface (const char* data, int size)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    // A face that failed to parse has no name; the lookup by name is the better fallback.
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;

    return typeface;
}

juce::Typeface::Ptr embeddedTypeface (bool bold)
{
    // Both faces are loaded on the first call and kept for the life of the program; a failed load
    // is kept as null too and is not tried again.
    static const juce::Typeface::Ptr regular =
        loadTypeface (OrvaneFonts::Mulish_400Regular_ttf, OrvaneFonts::Mulish_400Regular_ttfSize);
    static const juce::Typeface::Ptr boldFace =
        loadTypeface (OrvaneFonts::Mulish_700Bold_ttf, OrvaneFonts::Mulish_700Bold_ttfSize);
    return bold ? boldFace : regular;
}
#else
juce::Typeface::Ptr embeddedTypeface (bool)
{
    return nullptr;
}
#endif
} // namespace

juce::Font mulish (float height, int style)
{
    // Other style bits, such as italic or underline, are dropped here.
    const auto bold = (style & juce::Font::bold) != 0;
    const auto styleFlags = bold ? juce::Font::bold : juce::Font::plain;

#if JUCE_MAJOR_VERSION >= 8
    if (auto typeface = embeddedTypeface (bold))
        return juce::Font (juce::FontOptions (typeface).withHeight (height));

    return juce::Font (juce::FontOptions (kTypefaceName, height, styleFlags));
#else
    if (auto typeface = embeddedTypeface (bold))
        return juce::Font (typeface).withHeight (height);

    return juce::Font (kTypefaceName, height, styleFlags);
#endif
}
} // namespace orvane
