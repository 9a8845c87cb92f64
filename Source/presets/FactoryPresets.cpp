#include "FactoryPresets.h"

#include "processor/ParameterAccess.h"

namespace orvane
{
void applyFactoryPreset (const FactoryPreset& preset, juce::AudioProcessor& processor)
{
    for (const auto& value : preset.values)
        ParameterAccess::set (processor, value.id, value.value);
}
} // namespace orvane
