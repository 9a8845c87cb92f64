// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShortcutsPanel.h"

#include "editor/backdrop/CardRim.h"
#include "editor/keyboard/EditCommands.h"
#include "editor/keyboard/KeyNames.h"

#include "lookandfeel/Fonts.h"
#include "lookandfeel/Theme.h"

#include <iterator>

namespace orvane
{

namespace
{
// Draws a centred card of shortcut rows over a dimmed editor and passes on requests to close it.
// Painting and hit-testing both work out the card and its close box from the component's current
// size, so there is no stored layout to keep up to date. The rows come from one fixed table, whose
// length also sets the card's height. The panel does not hide itself: a click or Escape only calls
// the owner's callback.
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
constexpr auto kShift = juce::ModifierKeys::shiftModifier;
constexpr auto kAlt = juce::ModifierKeys::altModifier;
constexpr auto kCommand = juce::ModifierKeys::commandModifier;

// A row takes its key either from `modifiers` and `key` or from `command`. `key` must not be null,
// even when unused, because an empty string is what marks a modifier on its own.
struct Row
{
    int modifiers;
    const char* key; // empty: the modifier alone
    const char* description;
    EditCommands::Command command = EditCommands::Command::none; // its key, when set
};

// Table order is display order. The plus-minus literal is split in two because a hex escape takes
// in every hex digit after it, and would swallow the 1 of "1 dB".
constexpr Row kRows[] = {
    { 0, "Drag", "angle and level" },
    { 0, "Drop at centre", "off" },
    { kShift, "", "level only" },
    { kAlt, "", "angle only" },
    { kCommand, "", "fine adjust" },
    { 0, "Wheel",
      "\xc2\xb1"
      "1 dB" },
    { 0, "Double click", "preset value" },
    { 0, "Click a row", "mute / unmute" },
    { 0, "Tab", "next control" },
    { kShift, "Tab", "previous control" },
    { 0, "Arrows", "nudge; a source's angle" },
    { kShift, "Arrows", "finer nudge" },
    { kCommand, "Arrows", "a source's level" },
    { 0, "Home / Delete", "default value" },
    { 0, "", "undo", EditCommands::Command::undo },
    { 0, "", "redo", EditCommands::Command::redo },
    { 0, "", "switch A / B", EditCommands::Command::switchSets },
};

// A command takes precedence over the row's own modifiers and key, so undo, redo and the A / B
// switch show whatever keyFor returns when the card is painted.
KeyNames::Parts namesOf (const Row& row)
{
    if (row.command != EditCommands::Command::none)
    {
        const auto key = EditCommands::keyFor (row.command);
        // The key code is read as a character, which suits letter and digit keys; a command bound
        // to a special key would need a name of its own here.
        return KeyNames::withKey (key.getModifiers(),
                                  juce::String::charToString ((juce::juce_wchar) key.getKeyCode()).toUpperCase());
    }
    if (*row.key == 0)
        return KeyNames::modifier (juce::ModifierKeys (row.modifiers));
    return KeyNames::withKey (juce::ModifierKeys (row.modifiers), row.key);
}

// With the 17 rows above this is 46 + 17 * 26 + 14 = 502, so adding a row makes the card 26
// taller.
constexpr float kCardHeight = kFirstRowOffset + kRowHeight * (float) std::size (kRows) + kBottomPadding;
} // namespace

ShortcutsPanel::ShortcutsPanel()
{
    // Without keyboard focus the panel would not receive the Escape that keyPressed waits for.
    setWantsKeyboardFocus (true);
}

juce::Rectangle<float> ShortcutsPanel::cardBounds() const
{
    // A panel 700 wide puts the card's left edge at 200. In a panel smaller than the card the
    // origin goes negative and the card is cut off evenly on both sides.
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
    // Both shadows go down before the card's own layers, which then cover the part of them that
    // falls inside its outline.
    juce::DropShadow (juce::Colour (0x73000000), 40, { 0, 18 }).drawForPath (g, cardPath);
    juce::DropShadow (juce::Colour (0x59000000), 6, { 0, 2 }).drawForPath (g, cardPath);

    if (backdrop.isValid())
    {
        // The clip to the card's shape ends with this scope; the rim and outline below must not be
        // cut by it.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cardPath);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto iw = (float) backdrop.getWidth(), ih = (float) backdrop.getHeight();
        // The image is stretched to the whole panel, not to the card, so the piece showing through
        // the card lines up with the window behind it.
        const auto fit =
            iw > 0.0f && ih > 0.0f ? juce::AffineTransform::scale (w / iw, h / ih) : juce::AffineTransform();
        g.drawImageTransformed (backdrop, fit);
    }

    // The translucent tint is drawn with or without a backdrop, so the text keeps a dark ground
    // either way.
    g.setColour (juce::Colour (0xb81f1f22));
    g.fillRoundedRectangle (card, kCorner);

    orvane::drawCardRim (g, card, kCorner);

    g.setColour (juce::Colour (0x99000000));
    // The outline sits half a unit outside the card, and its radius grows by the same half to stay
    // concentric with the corner.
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
        const auto names = namesOf (row);
        if (names.symbols.isNotEmpty())
        {
            g.setFont (symbolFont);
            g.drawText (names.symbols, keyArea, juce::Justification::centredLeft, false);
            // Taking the symbols' width off the left makes the key name start right after them,
            // although the two use different fonts.
            keyArea.removeFromLeft (juce::roundToInt (symbolFont.getStringWidthFloat (names.symbols)));
        }
        g.setFont (keyFont);
        g.drawText (names.text, keyArea, juce::Justification::centredLeft, true);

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

    // A click on the card but off the close box does nothing.
    if (inside (box) || !inside (card))
        if (onClose)
            onClose();
}

bool ShortcutsPanel::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                           juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;

    // testFlags is true if any of the listed modifiers is down, so Escape with Shift, for example,
    // is left for other handlers.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().testFlags (modifiers))
        return false;

    if (onClose)
        onClose();
    // A plain Escape counts as handled even when no callback is set.
    return true;
}
} // namespace orvane
