// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** How the window names keys, on the shortcuts card and in menus alike: macOS's
    symbols there ("⇧⌘Z", "⌥ Option"), the keys' names elsewhere ("Ctrl+Shift+Z",
    "Alt"), after the keys the framework's modifiers stand for on each. */
struct KeyNames
{
    /** A key name in two parts: symbols to draw in a font that has them (empty but on macOS), then text. */
    struct Parts
    {
        juce::String symbols, text;

        juce::String whole() const { return symbols + text; }
    };

    /** A key with modifiers, as the card lists it: "⌘ Z" or "Ctrl+Z"; `key` may be a word ("Arrows"). */
    static Parts withKey (juce::ModifierKeys, const juce::String& key);

    /** One modifier on its own, as the card lists it: "⌥ Option" or "Alt". */
    static Parts modifier (juce::ModifierKeys);

    /** A key press as a menu shows it beside its command: "⇧⌘Z" or "Ctrl+Shift+Z". */
    static juce::String forMenu (const juce::KeyPress&);

#if JUCE_MAC
    static constexpr bool macStyle = true;
#else
    static constexpr bool macStyle = false;
#endif
};
} // namespace orvane
