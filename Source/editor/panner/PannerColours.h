// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lookandfeel/Theme.h"

/** The panner's own colours, besides the pair palette and white at various alphas. */
namespace orvane::panner
{
inline const juce::Colour kDim { darkTheme.muted }; // angle labels, legend header
inline const juce::Colour kDimmer { 0xff6f7280 }; // level ring labels
inline const juce::Colour kOffTxt { 0xff5d606c }; // legend text of a group that is off
inline const juce::Colour kText { darkTheme.text }; // legend text of a group that is on, bubble numbers
inline const juce::Colour kInk { 0xff0b0c10 }; // label on a filled source disc
inline const juce::Colour kCard { darkTheme.panel }; // inside of a height source's ring
inline const juce::Colour kRim { Theme::edge }; // the field's outer circle
inline const juce::Colour kBubble { 0xf51f2027 }; // info bubble
} // namespace orvane::panner
