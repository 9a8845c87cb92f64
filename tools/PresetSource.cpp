#include "PresetSource.h"

#include "ParameterAccess.h"
#include "processor/StateBlock.h"

namespace orvane::cli
{
namespace
{
// A state is a few kilobytes; anything far larger is not one and is not read into memory.
constexpr juce::int64 kMaxStateBytes = 1 << 20;
} // namespace

PresetSource::PresetSource (const juce::String& nameOrPath)
    : factory (orvane::findFactoryPreset (nameOrPath.toRawUTF8()))
{
    if (factory == nullptr)
        file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
}

bool PresetSource::load (juce::String& error)
{
    if (factory != nullptr)
        return true;

    const auto fail = [&] (const juce::String& why)
    {
        error = "preset file '" + file.getFullPathName() + "' " + why;
        return false;
    };

    if (! file.existsAsFile())
        return fail ("is not a file");

    if (file.getSize() > kMaxStateBytes)
        return fail ("is not a valid Orvane Upmix state (too large)");

    if (! file.loadFileAsData (state))
        return fail ("cannot be read");

    // The same checks the processor makes before it restores a state; it would ignore anything else silently.
    const auto xml = orvane::parseStateBlock (state.getData(), (int) state.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("PARAMETERS"))
        return fail ("is not a valid Orvane Upmix state");

    return true;
}

void PresetSource::applyTo (juce::AudioProcessor& processor) const
{
    if (factory != nullptr)
    {
        for (const auto& value : factory->values)
            ParameterAccess::set (processor, value.id, value.value);
        return;
    }

    processor.setStateInformation (state.getData(), (int) state.getSize());
}

juce::String PresetSource::description() const
{
    return factory != nullptr ? juce::String (factory->name) : file.getFullPathName();
}
} // namespace orvane::cli
