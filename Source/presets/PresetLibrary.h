// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace orvane
{

/** The folder of user presets: one saved state per file, named after the
    preset. It lists, reads, writes and deletes only regular files directly
    inside the folder, so no name or listed file can reach anywhere else, and
    it replaces a preset only once its new file is completely written. */
class PresetLibrary
{
public:
    static constexpr int kMaxListed = 999;
    static constexpr int kMaxNameLength = 100;

    explicit PresetLibrary (juce::File folder);

    /** Orvane Audio / Orvane Upmix / Presets in the user's application-data folder. */
    static juce::File defaultFolder();

    /** Why `name`, trimmed, cannot name a preset; empty if it can. */
    static juce::String problemWithName (const juce::String& name);

    /** The presets, sorted by full path ignoring case, at most kMaxListed. */
    std::vector<juce::File> list() const;

    /** The listed preset whose name (the file name without ".xml") is `name`; a non-existent File if none. */
    juce::File find (const juce::String& name) const;

    /** True if `file` is a preset of this folder: a regular, visible ".xml" file directly inside it. */
    bool holds (const juce::File& file) const;

    /** Reads a preset's state; false (and `state` empty) if it is not a readable state of this folder. */
    bool load (const juce::File& file, juce::MemoryBlock& state) const;

    /** Writes `state` as the preset `name`, replacing an older one only once the new file is complete. */
    juce::Result save (const juce::String& name, const juce::MemoryBlock& state) const;

    /** Deletes a preset of this folder; anything else is left alone. */
    bool remove (const juce::File& file) const;

    const juce::File folder;
};
} // namespace orvane
