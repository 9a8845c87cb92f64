// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orvane
{
/** The colours of one window theme, plus the accent colours that every theme
    shares.

    Everything here is an inline constant so that it is initialised before any
    static of a file that includes this header can read it. */
struct Theme
{
    juce::Colour bg; // window background
    juce::Colour panel; // dialog background
    juce::Colour control; // body of buttons and combo boxes, outline of text editors
    juce::Colour text; // primary text
    juce::Colour muted; // menu headers, arrows, inactive menu items, captions

    inline static const juce::Colour blue { 0xff161cfc }; // slider tracks, menu highlight
    inline static const juce::Colour focus { blue.brighter (0.4f) }; // focus rings and rims
    inline static const juce::Colour rail { 0xff2e2f37 }; // slider rails and background
    inline static const juce::Colour edge { 0xff474853 }; // dialog outline
    inline static const juce::Colour outline { 0xff8a8b95 }; // rim of transparent buttons
    inline static const juce::Colour field { 0xff0e0f14 }; // background of text being edited
};

inline const Theme darkTheme { juce::Colour (0xff050507), juce::Colour (0xff161617), juce::Colour (0xff2f3038),
                               juce::Colour (0xffeeeff4), juce::Colour (0xff888b99) };
} // namespace orvane

/** One colour per speaker pair and the LFE, for slider tracks and captions. */
namespace orvane::r4
{
inline const juce::Colour lr { 0xff2fa8e0 };
inline const juce::Colour c { 0xff6cc4f0 };
inline const juce::Colour lfe { 0xff9aa0b8 };
inline const juce::Colour lsRs { 0xff3fc6b8 };
inline const juce::Colour lrsRrs { 0xff6fd49a };
inline const juce::Colour ltfRtf { 0xfff08a5d };
inline const juce::Colour ltbRtb { 0xffe85d75 };
} // namespace orvane::r4
