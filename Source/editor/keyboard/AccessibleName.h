// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** Gives a control the name and the help a screen reader reads for it.
    JUCE 7.0.5's sliders, buttons and combo boxes read their help from the
    tooltip rather than the help text, so both are set. */
void describeControl (juce::Component&, const juce::String& title, const juce::String& help);
} // namespace orvane
