// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/PresetSource.h"

#include "presets/PresetLibrary.h"
#include "processor/SpeakerLayout.h"
#include "processor/StateFile.h"

namespace orvane::cli
{
// Resolves a preset argument once, then puts that preset into a processor. A factory match sets
// the pointer that the methods below test first; otherwise the file found here is read by load(),
// and applyTo() hands the bytes to the processor. For a file preset load() therefore has to
// succeed before applyTo(), while a factory preset needs no reading.
PresetSource::PresetSource (const juce::String& nameOrPath)
    : factory (orvane::findFactoryPreset (nameOrPath.toRawUTF8()))
{
    if (factory != nullptr)
        return;

    file = PresetLibrary (PresetLibrary::defaultFolder()).find (nameOrPath);
    // getChildFile() takes an absolute path as it is, so only a relative one is resolved against
    // the working directory.
    if (!file.exists())
        file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
}

bool PresetSource::exists() const
{
    return factory != nullptr || file.exists();
}

bool PresetSource::load()
{
    if (factory != nullptr)
        return true;

    const auto fail = [this] (const juce::String& why)
    {
        message = "preset file '" + file.getFullPathName() + "' " + why;
        return false;
    };

    switch (orvane::readStateFile (file, state))
    {
        case orvane::StateFileProblem::none: return true;
        case orvane::StateFileProblem::notAFile: return fail ("is not a file");
        case orvane::StateFileProblem::tooLarge: return fail ("is not a valid Orvane Upmix state (too large)");
        case orvane::StateFileProblem::unreadable: return fail ("cannot be read");
        case orvane::StateFileProblem::notAState: return fail ("is not a valid Orvane Upmix state");
    }

    return fail ("cannot be read");
}

void PresetSource::applyTo (juce::AudioProcessor& processor) const
{
    if (factory != nullptr)
    {
        orvane::applyFactoryPreset (*factory, processor);
        return;
    }

    processor.setStateInformation (state.getData(), (int) state.getSize());
}

juce::String PresetSource::description() const
{
    return factory != nullptr ? juce::String (factory->name) : file.getFullPathName();
}

std::optional<int> PresetSource::layoutKind() const
{
    if (factory == nullptr)
        return std::nullopt;
    // Whole words are compared, so a name holding "7.1.4" does not count as "7.1".
    const auto words = juce::StringArray::fromTokens (factory->name, " ", "");
    for (int kind = 0; kind < orvane::kNumLayoutKinds; ++kind)
        if (words.contains (orvane::kLayoutNames[kind]))
            return kind;
    return std::nullopt;
}
} // namespace orvane::cli
