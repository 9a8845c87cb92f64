// SPDX-License-Identifier: GPL-3.0-or-later
#include "ABSwitchButton.h"

#include "Fonts.h"

namespace orvane
{
// Keeps one flag, bLive, and draws the letters A and B from it. setBLive stores a new value and
// asks for a repaint, and the next paintButton puts the live letter in hoverColour and the other
// in normalColour, faded unless the pointer is over the button or pressing it.
void ABSwitchButton::setBLive (bool isBLive)
{
    if (bLive == isBLive)
        return;

    bLive = isBLive;
    repaint();
}

void ABSwitchButton::paintButton (juce::Graphics& g, bool highlighted, bool isDown)
{
    constexpr float kFontHeight = 14.0f;
    constexpr float kBarHeight = 12.0f;
    constexpr float kWaitingAlpha = 0.55f;

    const auto bounds = getLocalBounds().toFloat();
    const auto left = bounds.withWidth (bounds.getWidth() * 0.5f);
    const auto right = left.withX (left.getRight());

    const auto waiting = highlighted || isDown ? normalColour : normalColour.withMultipliedAlpha (kWaitingAlpha);
    g.setFont (mulish (kFontHeight, juce::Font::bold));
    g.setColour (bLive ? waiting : hoverColour);
    g.drawText ("A", left, juce::Justification::centred, false);
    g.setColour (bLive ? hoverColour : waiting);
    g.drawText ("B", right, juce::Justification::centred, false);

    g.setColour (normalColour.withMultipliedAlpha (kWaitingAlpha));
    // Half a pixel wide and centred on the split: in a 60 wide button the halves meet at 30, so
    // the bar runs from 29.75 to 30.25.
    g.fillRect (
        juce::Rectangle<float> (0.5f, kBarHeight).withCentre (bounds.getCentre()).withX (left.getRight() - 0.25f));
}
} // namespace orvane
