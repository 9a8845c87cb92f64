// SPDX-License-Identifier: GPL-3.0-or-later
#include "SwitchButton.h"

#include "Fonts.h"

namespace orvane
{
// Draws the two words and lights the one that `rightOn` selects, in the hover colour. Nothing in
// this class changes `rightOn` on a click: setRightOn() is its one writer, so the owner has to
// call it to make the drawing follow the choice.
void SwitchButton::setRightOn (bool isRightOn)
{
    if (rightOn == isRightOn)
        return;

    rightOn = isRightOn;
    repaint();
}

void SwitchButton::paintButton (juce::Graphics& g, bool highlighted, bool isDown)
{
    constexpr float kBarHeight = 12.0f;
    constexpr float kWaitingAlpha = 0.55f;

    const auto font = mulish (fontHeight, juce::Font::bold);
    const auto bounds = getLocalBounds().toFloat();
    // Each word gets its share of the width, so that the bar sits between them whatever their lengths.
    const float leftWidth = font.getStringWidthFloat (left), rightWidth = font.getStringWidthFloat (right);
    // Words 10 and 30 wide give 0.25, so 80 pixels split into 20 and 60. Two empty words would
    // divide by zero, hence the even split.
    const float share = leftWidth + rightWidth > 0.0f ? leftWidth / (leftWidth + rightWidth) : 0.5f;
    const auto leftArea = bounds.withWidth (bounds.getWidth() * share);
    const auto rightArea = bounds.withLeft (leftArea.getRight());

    const auto waiting = highlighted || isDown ? normalColour : normalColour.withMultipliedAlpha (kWaitingAlpha);
    g.setFont (font);
    g.setColour (rightOn ? waiting : hoverColour);
    g.drawText (left, leftArea, juce::Justification::centred, false);
    g.setColour (rightOn ? hoverColour : waiting);
    g.drawText (right, rightArea, juce::Justification::centred, false);

    g.setColour (normalColour.withMultipliedAlpha (kWaitingAlpha));
    // withCentre() settles the height; withX() then moves the bar to straddle the words' boundary.
    g.fillRect (
        juce::Rectangle<float> (0.5f, kBarHeight).withCentre (bounds.getCentre()).withX (leftArea.getRight() - 0.25f));
}
} // namespace orvane
