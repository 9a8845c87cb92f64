// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace orvane
{
/** How the editor's value labels write and read numbers: a fixed number of
    decimals, the typographic minus sign, no negative zero, and typed text read
    leniently (units, spaces and either minus sign are accepted). */
struct ValueText
{
    /** `value` with exactly `decimals` places, U+2212 for negatives, then `suffix`. */
    static juce::String format (double value, int decimals, const juce::String& suffix);

    /** The number in typed text; 0 where there is none. "−6 dB" reads as -6. */
    static double parse (const juce::String& text);
};
} // namespace orvane
