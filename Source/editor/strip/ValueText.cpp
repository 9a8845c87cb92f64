// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueText.h"

#include <cmath>

namespace orvane
{
namespace
{
const juce::String kMinusSign = juce::String::charToString ((juce::juce_wchar) 0x2212);
} // namespace

juce::String ValueText::format (double value, int decimals, const juce::String& suffix)
{
    // Anything that rounds to zero shows as zero, never as "−0.0".
    if (std::abs (value) < 0.5 * std::pow (10.0, -decimals))
        value = 0.0;

    // The framework writes a double with no decimals in full, so whole numbers are rounded here.
    const auto digits =
        decimals > 0 ? juce::String (value, decimals) : juce::String ((juce::int64) std::llround (value));
    return digits.replace ("-", kMinusSign) + suffix;
}

double ValueText::parse (const juce::String& text)
{
    return text.replace (kMinusSign, "-").retainCharacters ("+-.0123456789").getDoubleValue();
}
} // namespace orvane
