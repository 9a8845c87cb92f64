// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{

/** A small arrow-only button, such as the previous and next preset buttons:
    a thin open chevron pointing left, right, up or down that lights up on hover. */
class ChevronButton : public juce::Button
{
public:
    enum Direction
    {
        pointsLeft = 0,
        pointsRight = 1,
        pointsUp = 2,
        pointsDown = 3
    };

    explicit ChevronButton (const juce::String& name = {}, int directionToUse = pointsRight)
        : juce::Button (name), direction (directionToUse)
    {
    }

    void paintButton (juce::Graphics&, bool highlighted, bool isDown) override;

    int direction = pointsRight;
    juce::Colour normalColour { 0xff888b99 };
    juce::Colour hoverColour { 0xffeeeff4 };
};
} // namespace orvane
