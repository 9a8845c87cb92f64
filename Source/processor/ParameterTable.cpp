// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterTable.h"

namespace orvane
{
// The match is case-sensitive, and the result points into the constant table, so callers never
// free it.
const ParameterInfo* findParameterInfo (const juce::String& id) noexcept
{
    for (const auto& info : kParameters)
        if (id == info.id)
            return &info;

    return nullptr;
}

juce::StringArray choiceNames (const ParameterInfo& info)
{
    // "Matrix|Spectral" gives two names, at indices 0 and 1.
    return info.choices != nullptr ? juce::StringArray::fromTokens (info.choices, "|", "") : juce::StringArray();
}
} // namespace orvane
