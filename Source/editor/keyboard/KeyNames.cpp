// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyNames.h"

namespace orvane
{
namespace
{
// Builds the display text of keys and modifiers from one table of flags, symbols and names. Since
// withKey walks that table from top to bottom, its order is the order in which modifiers are
// written. A menu text starts in forMenu, which turns the key code into text, sends it through
// withKey and joins the result in the platform's style.
struct Modifier
{
    int flag;
    const char* symbol; // UTF-8
    const char* macName;
    const char* name;
};

// In the order each platform writes them: macOS ⌃⌥⇧⌘, elsewhere Ctrl+Alt+Shift. The framework's
// command modifier is Cmd on macOS and Ctrl elsewhere, where its ctrl flag is the same key.
constexpr Modifier kModifiers[] = {
    { juce::ModifierKeys::ctrlModifier, "\xe2\x8c\x83", "Control", "Ctrl" },
    { juce::ModifierKeys::altModifier, "\xe2\x8c\xa5", "Option", "Alt" },
    { juce::ModifierKeys::shiftModifier, "\xe2\x87\xa7", "Shift", "Shift" },
    { juce::ModifierKeys::commandModifier, "\xe2\x8c\x98", "Cmd", "Ctrl" },
};

juce::String keyText (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Lower-case codes become capitals by their distance from 'a': 'z' is 25 places on, which
    // gives 'Z'.
    if (code >= 'a' && code <= 'z')
        return juce::String::charToString ((juce::juce_wchar) (code - 'a' + 'A'));
    // The press is rebuilt from the code alone, so that its description doesn't repeat the
    // modifiers.
    return juce::KeyPress (code).getTextDescription().toUpperCase();
}
} // namespace

KeyNames::Parts KeyNames::withKey (juce::ModifierKeys mods, const juce::String& key)
{
    Parts parts;
    juce::StringArray names;
    for (const auto& m : kModifiers)
    {
        if (!mods.testFlags (m.flag))
            continue;
        // Off macOS the ctrl and command flags are the same bit, so a Ctrl press matches two rows,
        // and its name must be added only once.
        if constexpr (macStyle)
            parts.symbols += juce::String (juce::CharPointer_UTF8 (m.symbol));
        else
            names.addIfNotAlreadyThere (m.name);
    }

    // Shift and Cmd with "Z" give the two symbols and the text " Z" on macOS; elsewhere the
    // symbols stay empty and the text is "Ctrl+Shift+Z".
    if constexpr (macStyle)
        parts.text = parts.symbols.isEmpty() ? key : " " + key;
    else
        parts.text = names.isEmpty() ? key : names.joinIntoString ("+") + "+" + key;
    return parts;
}

KeyNames::Parts KeyNames::modifier (juce::ModifierKeys mods)
{
    // The first match in table order wins, so a set of several flags still yields one name, and an
    // empty set yields empty parts.
    for (const auto& m : kModifiers)
        if (mods.testFlags (m.flag))
            return macStyle ? Parts { juce::String (juce::CharPointer_UTF8 (m.symbol)), juce::String (" ") + m.macName }
                            : Parts { {}, m.name };
    return {};
}

juce::String KeyNames::forMenu (const juce::KeyPress& key)
{
    const auto parts = withKey (key.getModifiers(), keyText (key));
    // On macOS the text part begins with a space meant for the card, so the menu form joins the
    // symbols to the bare key instead.
    return macStyle ? parts.symbols + keyText (key) : parts.text;
}
} // namespace orvane
