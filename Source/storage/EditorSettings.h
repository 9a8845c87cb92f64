// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>

namespace orvane
{
/** The user's editor settings, kept in one small XML file beside the preset folder:
    the window size, in percent of the standard window, and the Standalone's headphone switch, layout
    and last played file. Reading never
    creates anything, and anything missing, unreadable or unknown reads as the
    default; writing keeps the file's other settings and replaces the file only
    once the new one is complete. */
class EditorSettings
{
public:
    static constexpr std::array<int, 5> kSizes { 75, 100, 125, 150, 200 };
    static constexpr int kDefaultSize = 100;

    explicit EditorSettings (juce::File file);

    /** "Settings.xml" in Orvane Audio / Orvane Upmix, beside the Presets folder. */
    static juce::File defaultFile();

    static bool isSize (int percent);

    /** The remembered size in percent, one of kSizes; kDefaultSize for a missing or bad file. */
    int size() const;

    /** Remembers `percent`, one of kSizes. A file that holds no settings is replaced. */
    juce::Result setSize (int percent) const;

    /** The Standalone's headphone preview as the user last switched it; none if never. */
    std::optional<bool> headphones() const;

    /** Remembers the headphone switch. */
    juce::Result setHeadphones (bool on) const;

    /** The Standalone's output layout (a LayoutKind) as the user last chose it; none if never. */
    std::optional<int> layout() const;
    juce::Result setLayout (int layoutKind) const;

    /** The file the Standalone's player opened last; none if never, or if the path is not absolute. */
    std::optional<juce::File> playerFile() const;
    juce::Result setPlayerFile (const juce::File& played) const;

    const juce::File file;

private:
    std::unique_ptr<juce::XmlElement> read() const;

    /** Sets one attribute, keeping the others, and replaces the file. */
    juce::Result write (const char* attribute, const juce::var& value) const;
};
} // namespace orvane
