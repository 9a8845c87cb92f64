// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortcutsPanel.h"

#include "editor/backdrop/CardRim.h"

#include "lookandfeel/Fonts.h"
#include "lookandfeel/Theme.h"

#include <iterator>

namespace orvane
{

namespace
{
constexpr float kCardWidth = 300.0f;
constexpr float kCorner = 12.0f;
constexpr float kCloseBoxSize = 24.0f;
constexpr float kPadding = 18.0f;
constexpr float kRowHeight = 26.0f;
constexpr float kFirstRowOffset = 46.0f;
constexpr float kBottomPadding = 14.0f;

const juce::Colour kTitleColour { darkTheme.text };
const juce::Colour kDescriptionColour { 0xff9a9dab };
const juce::Colour kSeparatorColour { 0x12ffffff };

// Mulish has no modifier-key symbols; those are drawn in the platform's sans-serif font.
struct Row
{
    const char* symbol; // UTF-8, may be empty
    const char* key;
    const char* description;
};

constexpr Row kRows[] = {
    { "", "Drag", "angle and level" },
    { "", "Drop at centre", "off" },
    { "\xe2\x87\xa7", " Shift", "level only" },
    { "\xe2\x8c\xa5", " Option", "angle only" },
    { "\xe2\x8c\x98", " Cmd", "fine adjust" },
    { "", "Wheel",
      "\xc2\xb1"
      "1 dB" },
    { "", "Double click", "preset value" },
    { "", "Click a row", "mute / unmute" },
    { "", "Tab", "next control" },
    { "\xe2\x87\xa7", " Tab", "previous control" },
    { "", "Arrows", "nudge; a source's angle" },
    { "\xe2\x87\xa7", " Arrows", "finer nudge" },
    { "\xe2\x8c\x98", " Arrows", "a source's level" },
    { "", "Home / Delete", "default value" },
    { "\xe2\x8c\x98", " Z", "undo" },
    { "\xe2\x87\xa7\xe2\x8c\x98", " Z", "redo" },
    { "\xe2\x8c\x98", " B", "switch A / B" },
};

constexpr float kCardHeight = kFirstRowOffset + kRowHeight * (float) std::size (kRows) + kBottomPadding;
} // namespace

ShortcutsPanel::ShortcutsPanel()
{
    setWantsKeyboardFocus (true);
}

juce::Rectangle<float> ShortcutsPanel::cardBounds() const
{
    return { ((float) getWidth() - kCardWidth) / 2.0f, ((float) getHeight() - kCardHeight) / 2.0f, kCardWidth,
             kCardHeight };
}

juce::Rectangle<float> ShortcutsPanel::closeBoxBounds() const
{
    const auto card = cardBounds();
    return { card.getX() + kCardWidth - 40.0f, card.getY() + 12.0f, kCloseBoxSize, kCloseBoxSize };
}

void ShortcutsPanel::paint (juce::Graphics& g)
{
    const auto card = cardBounds();
    const float x0 = card.getX(), y0 = card.getY();
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.fillAll (juce::Colour (0x33000000));

    juce::Path cardPath;
    cardPath.addRoundedRectangle (card, kCorner);
    juce::DropShadow (juce::Colour (0x73000000), 40, { 0, 18 }).drawForPath (g, cardPath);
    juce::DropShadow (juce::Colour (0x59000000), 6, { 0, 2 }).drawForPath (g, cardPath);

    if (backdrop.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cardPath);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto iw = (float) backdrop.getWidth(), ih = (float) backdrop.getHeight();
        const auto fit =
            iw > 0.0f && ih > 0.0f ? juce::AffineTransform::scale (w / iw, h / ih) : juce::AffineTransform();
        g.drawImageTransformed (backdrop, fit);
    }

    g.setColour (juce::Colour (0xb81f1f22));
    g.fillRoundedRectangle (card, kCorner);

    orvane::drawCardRim (g, card, kCorner);

    g.setColour (juce::Colour (0x99000000));
    g.drawRoundedRectangle (x0 - 0.5f, y0 - 0.5f, kCardWidth + 1.0f, kCardHeight + 1.0f, kCorner + 0.5f, 0.5f);

    const auto whole = [] (float v)
    {
        return (int) v;
    };

    g.setColour (kTitleColour);
    g.setFont (orvane::mulish (14.0f, juce::Font::bold));
    g.drawText ("Shortcuts", juce::Rectangle<int> (whole (x0 + kPadding), whole (y0 + 12.0f), 200, 24),
                juce::Justification::centredLeft, true);

    const auto box = closeBoxBounds();
    g.setColour (darkTheme.muted);
    g.drawLine (box.getX() + 8.0f, box.getY() + 8.0f, box.getX() + 16.0f, box.getY() + 16.0f, 1.4f);
    g.drawLine (box.getX() + 16.0f, box.getY() + 8.0f, box.getX() + 8.0f, box.getY() + 16.0f, 1.4f);

    float y = y0 + kFirstRowOffset;
    const auto keyFont = orvane::mulish (12.0f, juce::Font::bold);
    const juce::Font symbolFont (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::bold);

    for (const auto& row : kRows)
    {
        g.setColour (kSeparatorColour);
        g.fillRect (juce::Rectangle<float> (x0 + kPadding, y, kCardWidth - 2.0f * kPadding, 1.0f));

        auto keyArea = juce::Rectangle<int> (whole (x0 + kPadding), whole (y), 150, (int) kRowHeight);
        g.setColour (kTitleColour);
        if (const juce::String symbol (juce::CharPointer_UTF8 (row.symbol)); symbol.isNotEmpty())
        {
            g.setFont (symbolFont);
            g.drawText (symbol, keyArea, juce::Justification::centredLeft, false);
            keyArea.removeFromLeft (juce::roundToInt (symbolFont.getStringWidthFloat (symbol)));
        }
        g.setFont (keyFont);
        g.drawText (row.key, keyArea, juce::Justification::centredLeft, true);

        g.setColour (kDescriptionColour);
        g.setFont (orvane::mulish (12.0f, juce::Font::plain));
        g.drawText (juce::CharPointer_UTF8 (row.description),
                    juce::Rectangle<int> (whole (x0 + kCardWidth - 168.0f), whole (y), 150, (int) kRowHeight),
                    juce::Justification::centredRight, true);
        y += kRowHeight;
    }
}

void ShortcutsPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto box = closeBoxBounds();
    const auto card = cardBounds();

    // Half-open ranges, so that a click on the card's far edge counts as outside.
    const auto inside = [p] (juce::Rectangle<float> r)
    {
        return p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom();
    };

    if (inside (box) || !inside (card))
        if (onClose)
            onClose();
}

bool ShortcutsPanel::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                           juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().testFlags (modifiers))
        return false;

    if (onClose)
        onClose();
    return true;
}
} // namespace orvane
