// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{

/** The round menu button of the preset bar: a pill with three dots in a row,
    darker while pressed and lighter on hover. */
class DotsButton : public juce::Button
{
public:
    explicit DotsButton (const juce::String& name = {}) : juce::Button (name) {}

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    juce::Colour fillColour { 0xff1c1c22 };
    juce::Colour dotColour { 0xffefeef7 };
    juce::Colour outlineColour { 0xff2e2e36 };
};
} // namespace orvane
