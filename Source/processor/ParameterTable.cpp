#include "ParameterTable.h"

namespace orvane
{
const ParameterSpec* findParameterSpec (const juce::String& id) noexcept
{
    for (const auto& spec : kParameters)
        if (id == spec.id)
            return &spec;

    return nullptr;
}
} // namespace orvane
