// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChevronButton.h"

namespace orvane
{

// Draws an open three-point line centred in the button, with direction deciding where its tip
// goes. The size is fixed at 4.5 pixels deep and 9 across, so a bigger button gets more click area
// and not a bigger arrow.
void ChevronButton::paintButton (juce::Graphics& g, bool highlighted, bool isDown)
{
    constexpr float kHalfDepth = 2.25f;
    constexpr float kHalfSpan = 4.5f;

    const auto cx = (float) getWidth() * 0.5f;
    const auto cy = (float) getHeight() * 0.5f;

    juce::Path chevron;
    const auto addPoints = [&] (juce::Point<float> a, juce::Point<float> tip, juce::Point<float> b)
    {
        chevron.startNewSubPath (a);
        chevron.lineTo (tip);
        chevron.lineTo (b);
    };

    switch (direction)
    {
        case pointsLeft:
            // In a 20 by 20 button the line runs from (12.25, 5.5) to the tip at (7.75, 10) and
            // back to (12.25, 14.5).
            addPoints ({ cx + kHalfDepth, cy - kHalfSpan }, { cx - kHalfDepth, cy },
                       { cx + kHalfDepth, cy + kHalfSpan });
            break;
        case pointsRight:
            addPoints ({ cx - kHalfDepth, cy - kHalfSpan }, { cx + kHalfDepth, cy },
                       { cx - kHalfDepth, cy + kHalfSpan });
            break;
        case pointsUp:
            addPoints ({ cx - kHalfSpan, cy + kHalfDepth }, { cx, cy - kHalfDepth },
                       { cx + kHalfSpan, cy + kHalfDepth });
            break;
        case pointsDown:
            addPoints ({ cx - kHalfSpan, cy - kHalfDepth }, { cx, cy + kHalfDepth },
                       { cx + kHalfSpan, cy - kHalfDepth });
            break;
        // direction is a plain int that callers can set to a value outside the enum; such a button
        // draws nothing.
        default: return;
    }

    g.setColour (highlighted || isDown ? hoverColour : normalColour);
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace orvane
