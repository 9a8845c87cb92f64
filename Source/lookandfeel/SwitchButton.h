// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** A switch between two choices drawn as their two words with a thin bar
    between them (the preset bar's A | B): the chosen word lit like a chevron
    on hover, the other dim until the pointer is over the switch. A click
    switches. */
class SwitchButton : public juce::Button
{
public:
    SwitchButton (const juce::String& name, const juce::String& leftWord, const juce::String& rightWord)
        : juce::Button (name), left (leftWord), right (rightWord)
    {
    }

    /** Shows which choice is on; repaints only when that changes. */
    void setRightOn (bool isRightOn);
    bool isRightOn() const noexcept { return rightOn; }

    void paintButton (juce::Graphics&, bool highlighted, bool isDown) override;

    juce::Colour normalColour { 0xff888b99 };
    juce::Colour hoverColour { 0xffeeeff4 };
    float fontHeight = 14.0f;

private:
    const juce::String left, right;
    bool rightOn = false;
};
} // namespace orvane
