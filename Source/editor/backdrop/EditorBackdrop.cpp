// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorBackdrop.h"

#include "PluginEditor.h"
#include "editor/backdrop/BackgroundTexture.h"
#include "editor/backdrop/CardRim.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/Theme.h"
#include "processor/SpeakerLayout.h"

namespace orvane
{
namespace
{
// Draws the window's background in one pass, from back to front: fill, grain, title, layout
// caption, cards, and then the labels on the cards. What varies comes in through `Look`, and the
// drawing methods are const, so a paint leaves nothing behind for the next. Everything after the
// first fill is in design units, which `look.scale` maps to the context.
juce::Font boldFont (float height)
{
    return mulish (height, juce::Font::bold);
}
juce::Font plainFont (float height)
{
    return mulish (height, juce::Font::plain);
}
} // namespace

// Stereo is handled apart from the table, whose first entry with this channel count gives the
// name; a count not found there becomes text such as "9 ch".
juce::String EditorBackdrop::layoutName (int numOutputChannels)
{
    constexpr int kStereoChannels = 2;
    if (numOutputChannels == kStereoChannels)
        return "Stereo";

    for (int kind = 0; kind < kNumLayoutKinds; ++kind)
        if (kLayoutChannels[kind] == numOutputChannels)
            return kLayoutNames[kind];

    return juce::String (numOutputChannels) + " ch";
}

void EditorBackdrop::drawLayoutCaption (juce::Graphics& g, int numOutputChannels) const
{
    // "Stereo → 7.1.4": Mulish has no arrow glyph, so the arrow is drawn.
    constexpr float kLeft = 450.0f, kWidth = 100.0f, kHeight = 40.0f, kArrowWidth = 9.0f, kHead = 3.0f, kGap = 3.0f;
    const auto font = plainFont (12.0f);
    const juce::String input ("Stereo ");
    // The arrow follows the measured text: a width of 42 puts its start at 450 + 42 + 3 = 495.
    const float arrowX = kLeft + font.getStringWidthFloat (input) + kGap;
    const float midY = kHeight * 0.5f;

    g.setColour (darkTheme.muted);
    g.setFont (font);
    g.drawText (input, juce::Rectangle<float> (kLeft, 0.0f, kWidth, kHeight), juce::Justification::centredLeft, true);

    juce::Path arrow;
    arrow.startNewSubPath (arrowX, midY);
    arrow.lineTo (arrowX + kArrowWidth, midY);
    // A new sub-path, so the head is an open chevron around the tip and not joined to the shaft's
    // start.
    arrow.startNewSubPath (arrowX + kArrowWidth - kHead, midY - kHead);
    arrow.lineTo (arrowX + kArrowWidth, midY);
    arrow.lineTo (arrowX + kArrowWidth - kHead, midY + kHead);
    g.strokePath (arrow, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float nameX = arrowX + kArrowWidth + kGap + font.getStringWidthFloat (" ");
    // The width left shrinks as the name moves right, so that its box always ends at 550.
    g.drawText (layoutName (numOutputChannels), juce::Rectangle<float> (nameX, 0.0f, kLeft + kWidth - nameX, kHeight),
                juce::Justification::centredLeft, true);
}

void EditorBackdrop::paint (juce::Graphics& g, const Look& look) const
{
    // Restores the caller's transform, colour and font at the end.
    const juce::Graphics::ScopedSaveState state (g);
    const auto& theme = darkTheme;
    g.fillAll (theme.bg);
    g.addTransform (juce::AffineTransform::scale (look.scale));
    // Generated anew on each paint; its fixed seed keeps the grain from changing between paints.
    g.drawImageAt (makeBackgroundTexture(), 0, 0);

    g.setColour (juce::Colours::white);
    g.setFont (boldFont (15.0f));
    g.drawText ("Orvane Upmix", juce::Rectangle<float> (14, 0, 90, 40), juce::Justification::centredLeft, true);

    drawLayoutCaption (g, look.numOutputChannels);

    // Drawn before the labels, which would otherwise lie under the cards' translucent fill.
    drawCard (g, 40.0f, 452.0f);
    drawCard (g, 498.0f, 96.0f);

    g.setColour (theme.muted);
    g.setFont (plainFont (11.5f));
    const auto box = look.lfeBox.toFloat();
    // A box at 540 gets its label from 506 to 534, right-aligned, 6 units clear of it.
    g.drawText ("LFE", juce::Rectangle<float> (box.getX() - 34.0f, box.getY(), 28.0f, box.getHeight()),
                juce::Justification::centredRight, true);

    // Uses whatever colour and font are set at the call, so white has to be set again after the
    // dot.
    const auto caption = [&g] (const char* text, float x)
    {
        g.drawText (text, juce::Rectangle<float> (x, 510.0f, 85.0f, 20.0f), juce::Justification::centredLeft, true);
    };
    g.setColour (juce::Colours::white);
    g.setFont (boldFont (12.5f));
    caption ("Divergence", 24.0f);
    caption ("Tilt", 125.0f);
    caption ("Height", 226.0f);
    caption ("Ambiance", 327.0f);
    g.setColour (r4::lfe);
    g.fillEllipse (428.0f, 516.0f, 8.0f, 8.0f);
    g.setColour (juce::Colours::white);
    caption ("LFE", 442.0f);
    caption ("Cutoff", 529.0f);
    caption ("Output", 630.0f);

    // White at about 6% (0x0f of 0xff), for two dividers one unit wide.
    g.setColour (juce::Colour (0x0fffffff));
    g.fillRect (juce::Rectangle<float> (420.0f, 514.0f, 1.0f, 64.0f));
    g.fillRect (juce::Rectangle<float> (622.0f, 514.0f, 1.0f, 64.0f));
}

void EditorBackdrop::drawCard (juce::Graphics& g, float top, float height) const
{
    constexpr float kLeft = 6.0f;
    // The margin is taken off both sides, so the card is centred: a design width of 740 would give
    // 728.
    constexpr float kCardWidth = HalcyraAudioProcessorEditor::kDesignWidth - 2.0f * kLeft;
    constexpr float kCorner = 14.0f;

    const juce::Rectangle<float> card (kLeft, top, kCardWidth, height);
    g.setColour (juce::Colour (0x9e26262a));
    g.fillRoundedRectangle (card, kCorner);
    // The rim comes last so that the fill does not cover it.
    drawCardRim (g, card, kCorner);
}
} // namespace orvane
