// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "presets/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace orvane::cli
{
/** The preset a render starts from: a factory preset, applied value by value
    as the editor does, or a user preset (by its name in the editor's preset
    folder, or as a file), a saved state restored as a host restores one. */
class PresetSource
{
public:
    /** A factory preset if `nameOrPath` names one, else the user preset of that
        name, else the file at that path. */
    explicit PresetSource (const juce::String& nameOrPath);

    /** True if there is such a factory preset, user preset or file. */
    bool exists() const;

    /** Reads and checks a preset file; false with a message in error() if it is not a state. */
    bool load();

    const juce::String& error() const { return message; }

    void applyTo (juce::AudioProcessor& processor) const;

    /** How the report names it: the factory name or the file's path. */
    juce::String description() const;

    /** The layout a factory preset is made for, as its name says ("Spectral 5.1": 5.1), or none. */
    std::optional<int> layoutKind() const;

private:
    const orvane::FactoryPreset* factory = nullptr;
    juce::File file;
    juce::MemoryBlock state;
    juce::String message;
};
} // namespace orvane::cli
