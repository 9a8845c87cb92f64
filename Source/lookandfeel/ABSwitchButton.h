// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** The preset bar's A | B switch: the two letters with a thin bar between
    them, the live set's letter lit like a chevron on hover, the other dim
    until the pointer is over the switch. A click switches. */
class ABSwitchButton : public juce::Button
{
public:
    explicit ABSwitchButton (const juce::String& name = {}) : juce::Button (name) {}

    /** Shows which set is live; repaints only when that changes. */
    void setBLive (bool isBLive);
    bool isBLive() const noexcept { return bLive; }

    void paintButton (juce::Graphics&, bool highlighted, bool isDown) override;

    juce::Colour normalColour { 0xff888b99 };
    juce::Colour hoverColour { 0xffeeeff4 };

private:
    bool bLive = false;
};
} // namespace orvane
