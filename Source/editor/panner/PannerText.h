// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The panner's text: its font and the formats of angles and levels. */
namespace orvane::panner
{
constexpr juce::juce_wchar kMinusSign = 0x2212;
constexpr juce::juce_wchar kDegreeSign = 0x00b0;
constexpr juce::juce_wchar kPlusMinusSign = 0x00b1;

juce::Font font (float size, bool bold);

/** "±30°" for a pair's azimuth; a source without a pair always shows "0°". */
juce::String fmtPan (double azimuth, bool paired);

/** "−3.0 dB", "+2.1 dB", "0.0 dB", or "Off" at -69.5 dB and below. */
juce::String fmtDb (double db);

/** Width of `text` laid out on one line in `f`. */
float textWidth (const juce::Font& f, const juce::String& text);
} // namespace orvane::panner
