// SPDX-License-Identifier: GPL-3.0-or-later
#include "LookAndFeel.h"

#include "Fonts.h"

#include <algorithm>

namespace orvane
{
namespace
{
// Paints the editor's buttons, switches, menus, combo boxes, labels and sliders, and supplies
// their fonts through mulish(). The constructor copies the theme into the framework's colour
// table; the drawing methods read some colours back with findColour and take others straight from
// `theme` or from fixed values. The table holds copies, so if `theme` changes, applyThemeColours()
// has to run again or the two sources disagree. Menu entries and headers take their sizes from the
// virtual menuMetrics(), so a subclass can resize them without drawing them again. Rounded shapes
// share bodyOf for their fill, and most add drawRim on top.
constexpr float kButtonFontHeight = 12.5f;

/** Scales a colour's alpha the way disabled controls fade, capped at opaque. */
juce::Colour withAlphaScaled (juce::Colour colour, float factor)
{
    // The cap matters for factors above 1: without it a result of 256 would wrap to 0 in the 8-bit
    // cast and turn the colour invisible. Fading 128 by 0.4 gives 51.
    const auto alpha = std::min (255, juce::roundToInt ((float) colour.getAlpha() * factor));
    return colour.withAlpha ((juce::uint8) alpha);
}

// Finds `word` in any letter case, but only where no letter or digit touches it: "Bold Italic"
// contains "bold", "SemiBold" does not.
bool containsWord (const juce::String& text, const juce::String& word)
{
    // A rejected hit only moves the search on by one character, so a later whole word still
    // counts: in "Semibold Bold" the hit at 4 fails and the one at 9 succeeds.
    for (auto start = text.indexOfIgnoreCase (word); start >= 0; start = text.indexOfIgnoreCase (start + 1, word))
    {
        const auto end = start + word.length();
        // The test for the start of the text comes first, so the character before it is never
        // read; the next line guards the end in the same way.
        const auto boundaryBefore = start == 0 || !juce::CharacterFunctions::isLetterOrDigit (text[start - 1]);
        const auto boundaryAfter = end >= text.length() || !juce::CharacterFunctions::isLetterOrDigit (text[end]);

        if (boundaryBefore && boundaryAfter)
            return true;
    }

    return false;
}
} // namespace

LookAndFeel::LookAndFeel()
{
    applyThemeColours();
}

// Overwrites these entries of the colour table each time it runs. Colours set on a single
// component are kept apart from the table and still win in findColour.
void LookAndFeel::applyThemeColours()
{
    setColour (juce::ResizableWindow::backgroundColourId, theme->bg);
    setColour (juce::Label::textColourId, theme->text);
    // Transparent, because drawLabel fills the whole label with this colour; only a label given
    // its own background shows one.
    setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textWhenEditingColourId, theme->text);
    setColour (juce::Label::backgroundWhenEditingColourId, Theme::field);
    setColour (juce::Label::outlineWhenEditingColourId, Theme::focus);
    setColour (juce::TextEditor::textColourId, theme->text);
    setColour (juce::TextEditor::backgroundColourId, Theme::field);
    setColour (juce::TextEditor::outlineColourId, theme->control);
    setColour (juce::TextEditor::focusedOutlineColourId, Theme::focus);
    setColour (juce::TextEditor::highlightColourId, Theme::blue.withAlpha ((juce::uint8) 0x80));
    setColour (juce::CaretComponent::caretColourId, theme->text);
    setColour (juce::Slider::trackColourId, Theme::blue);
    setColour (juce::Slider::backgroundColourId, Theme::rail);
    setColour (juce::TextButton::buttonColourId, theme->control);
    setColour (juce::TextButton::textColourOffId, theme->text);
    setColour (juce::TextButton::textColourOnId, theme->text);
    setColour (juce::ToggleButton::textColourId, theme->text);
    setColour (juce::ComboBox::textColourId, theme->text);
    setColour (juce::ComboBox::backgroundColourId, theme->control);
    // drawComboBox draws its own rim and does not read this colour.
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    // drawPopupMenuBackground paints with the same value written out, not with this entry, so a
    // change to one needs the other.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xe628282c));
    setColour (juce::PopupMenu::textColourId, theme->text);
    setColour (juce::PopupMenu::headerTextColourId, theme->muted);
    // drawMenuItem fills its highlight with a fixed blue of its own, so this entry does not change
    // the items drawn there.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::blue);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::AlertWindow::backgroundColourId, theme->panel);
    setColour (juce::AlertWindow::textColourId, theme->text);
    setColour (juce::AlertWindow::outlineColourId, Theme::edge);
}

// The half-pixel inset keeps a one-pixel outline, which straddles its path, inside the component:
// a width of 100 gives edges at 0.5 and 99.5. Sizes below one pixel give an empty body, not a
// negative one.
juce::Rectangle<float> LookAndFeel::bodyOf (float width, float height)
{
    return { 0.5f, 0.5f, std::max (0.0f, width - 1.0f), std::max (0.0f, height - 1.0f) };
}

void LookAndFeel::drawRim (juce::Graphics& g, float width, float height, float cornerRadius)
{
    constexpr float kFadeDepth = 40.0f;

    // The light fades from top to bottom over 40 pixels at most: a height of 24 ends the fade at
    // 23.5, while a height of 200 ends it at 40.5 and keeps the fainter colour below.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x24ffffff), 0.5f, juce::Colour (0x12ffffff),
                                                       std::min (height - 1.0f, kFadeDepth) + 0.5f));
    g.drawRoundedRectangle (0.75f, 0.75f, std::max (0.0f, width - 1.5f), std::max (0.0f, height - 1.5f), cornerRadius,
                            0.5f);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                        bool highlighted, bool down)
{
    constexpr float kDisabledAlpha = 0.4f;

    const auto alphaFactor = button.isEnabled() ? 1.0f : kDisabledAlpha;
    const auto body = bodyOf ((float) button.getWidth(), (float) button.getHeight());
    const auto radius = body.getHeight() * 0.5f;

    // A fully transparent background colour selects the outlined style: no fill at rest, a faint
    // white wash on hover or press, and the outline in every state.
    if (backgroundColour.getAlpha() == 0)
    {
        if (highlighted || down)
        {
            g.setColour (juce::Colour (down ? 0x1fffffffu : 0x12ffffffu));
            g.fillRoundedRectangle (body, radius);
        }

        g.setColour (withAlphaScaled (Theme::outline, alphaFactor));
        g.drawRoundedRectangle (body, radius, 1.0f);
        return;
    }

    auto colour = backgroundColour;

    // Pressed is tested first because a pressed button is normally hovered as well, and would
    // otherwise brighten instead of darken.
    if (down)
        colour = colour.darker (0.2f);
    else if (highlighted)
        colour = colour.brighter (0.12f);

    g.setColour (withAlphaScaled (colour, alphaFactor));
    g.fillRoundedRectangle (body, radius);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return mulish (kButtonFontHeight, juce::Font::plain);
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    constexpr float kDisabledAlpha = 0.45f;
    constexpr float kTextInset = 8.0f;

    // The theme gives both states the same text colour, so toggling shows in the text only where a
    // button sets its own.
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);
    if (!button.isEnabled())
        colour = withAlphaScaled (colour, kDisabledAlpha);

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    g.setColour (colour);
    g.setFont (mulish (kButtonFontHeight, juce::Font::plain));
    // The inset leaves 44 pixels for text on a button 60 wide. The final false means text that is
    // too long is cut without an ellipsis.
    g.drawText (button.getButtonText(),
                juce::Rectangle<float> (kTextInset, 0.0f, std::max (0.0f, w - 2.0f * kTextInset), std::max (0.0f, h)),
                juce::Justification::centred, false);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    constexpr float kTrackWidth = 30.0f;
    constexpr float kTrackHeight = 17.0f;
    constexpr float kTrackRightInset = 5.5f;
    constexpr float kKnobDiameter = 14.0f;
    constexpr float kKnobMargin = 1.5f;
    constexpr int kTextLeft = 12;
    constexpr int kSwitchSpace = 40;

    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto body = bodyOf (w, h);
    const auto radius = body.getHeight() * 0.5f;
    const auto on = button.getToggleState();

    g.setColour (juce::Colour (highlighted ? 0x17ffffffu : 0x0effffffu));
    g.fillRoundedRectangle (body, radius);
    drawRim (g, w, h, radius);

    g.setColour (theme->text);
    g.setFont (mulish (kButtonFontHeight, juce::Font::plain));
    // The text ends before the switch starts. At a width of 100 it runs from 12 to 59 (100 - 13 -
    // 40 = 47 wide), and the track begins at 64.5.
    g.drawText (button.getButtonText(),
                juce::Rectangle<int> (
                    kTextLeft, 0, juce::roundToInt (std::max (0.0f, std::max (0.0f, w - 13.0f) - (float) kSwitchSpace)),
                    juce::roundToInt (h - 1.0f)),
                juce::Justification::centredLeft, false);

    const auto middle = body.getCentreY();
    const juce::Rectangle<float> track (w - kTrackWidth - kTrackRightInset, middle - kTrackHeight * 0.5f, kTrackWidth,
                                        kTrackHeight);
    g.setColour (juce::Colour (on ? 0xff30d158u : 0x29ffffffu));
    g.fillRoundedRectangle (track, kTrackHeight * 0.5f);

    // The knob keeps the same 1.5 margin at both ends: its offset in the track is 1.5 when off and
    // 30 - 14 - 1.5 = 14.5 when on. The track height of 17 leaves that margin above and below too.
    const auto knobX = track.getX() + (on ? kTrackWidth - kKnobDiameter - kKnobMargin : kKnobMargin);
    juce::Path knob;
    knob.addEllipse (knobX, track.getY() + kKnobMargin, kKnobDiameter, kKnobDiameter);

    // The shadow goes down first so that the white knob covers its middle and only the soft edge
    // shows.
    juce::DropShadow (juce::Colour (0x59000000), 3, { 0, 1 }).drawForPath (g, knob);
    g.setColour (juce::Colours::white);
    g.fillPath (knob);
}

//==============================================================================
juce::Font LookAndFeel::getAlertWindowTitleFont()
{
    return mulish (15.0f, juce::Font::bold);
}
juce::Font LookAndFeel::getAlertWindowMessageFont()
{
    return mulish (13.0f, juce::Font::plain);
}
juce::Font LookAndFeel::getAlertWindowFont()
{
    return mulish (kButtonFontHeight, juce::Font::plain);
}

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    constexpr float kCornerRadius = 8.0f;

    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (juce::Colour (0xe628282c));
    g.fillRoundedRectangle (bodyOf (w, h), kCornerRadius);
    drawRim (g, w, h, kCornerRadius);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable*, const juce::Colour*)
{
    // Sizes come from menuMetrics() at the time of drawing, so an override takes effect here and
    // in getPopupMenuFont alike.
    drawMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, text, menuMetrics(), shortcutKeyText);
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    drawMenuHeader (g, area, sectionName, menuMetrics());
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    // Has to stay the font drawMenuItem uses for its text, or widths measured with it would not
    // fit what is drawn.
    return mulish (menuMetrics().itemFontHeight, juce::Font::plain);
}

void LookAndFeel::drawMenuItem (juce::Graphics& g, juce::Rectangle<int> area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, const juce::String& text, const MenuMetrics& metrics,
                                const juce::String& shortcutKeyText) const
{
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    if (isSeparator)
    {
        // The inset applies on both sides, so a narrow menu can leave nothing to draw; the check
        // below then skips the line.
        const auto length = w - 2.0f * metrics.separatorInset;

        if (length > 0.0f)
        {
            g.setColour (juce::Colour (0x1affffff));
            // Halving the height as an integer keeps the line on a whole pixel row, so it stays
            // sharp: an area 9 high puts it 4 below the top.
            g.fillRect (x + metrics.separatorInset, (float) (area.getY() + area.getHeight() / 2), length, 1.0f);
        }

        return;
    }

    // Only the hover gets a background; a state shows as a tick, so the two never look alike.
    if (isActive && isHighlighted)
    {
        g.setColour (juce::Colour (0xff0a64d8));
        g.fillRoundedRectangle (x + metrics.highlightInset, y + 0.5f,
                                std::max (0.0f, w - 2.0f * metrics.highlightInset), std::max (0.0f, h - 1.0f),
                                metrics.highlightRadius);
    }

    // An inactive item keeps its muted colour even under the pointer, matching the missing
    // highlight. This colour also serves the tick and, unless changed below, the shortcut.
    if (isActive)
        g.setColour (isHighlighted ? juce::Colours::white : theme->text);
    else
        g.setColour (theme->muted.withAlpha ((juce::uint8) 0x99));

    juce::Rectangle<float> textArea (x + metrics.textInset, y, std::max (0.0f, w - 2.0f * metrics.textInset),
                                     std::max (0.0f, h));
    // removeFromRight also shortens textArea, so the item's text and its shortcut both stop short
    // of the tick.
    if (isTicked)
        drawTick (g, textArea.removeFromRight (metrics.itemFontHeight * kTickWidth), metrics);
    g.setFont (mulish (metrics.itemFontHeight, juce::Font::plain));
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    // The key that does the same, quieter than the item's text.
    if (shortcutKeyText.isNotEmpty())
    {
        // Only an active item at rest needs a new colour here: a highlighted one stays white to be
        // readable on blue, and an inactive one is already muted.
        if (isActive && !isHighlighted)
            g.setColour (theme->muted);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

// Draws in the colour the caller has set, against the right edge of `area`. With a font height of
// 14 and enough room, the tick is 9.1 wide, dips 2.8 below the middle, rises 3.5 above it and has
// a stroke of 1.54.
void LookAndFeel::drawTick (juce::Graphics& g, juce::Rectangle<float> area, const MenuMetrics& metrics)
{
    // Half the font high, drawn with the weight of its strokes.
    const float height = metrics.itemFontHeight * 0.5f, right = area.getRight(), cy = area.getCentreY();
    const float width = std::min (area.getWidth(), metrics.itemFontHeight * 0.65f);
    juce::Path tick;
    tick.startNewSubPath (right - width, cy);
    tick.lineTo (right - width * 0.62f, cy + height * 0.4f);
    tick.lineTo (right, cy - height * 0.5f);
    g.strokePath (tick, juce::PathStrokeType (metrics.itemFontHeight * 0.11f, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

// Uses the header's own inset and font height, so a header need not line up with the items' text.
void LookAndFeel::drawMenuHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text,
                                  const MenuMetrics& metrics) const
{
    g.setColour (theme->muted);
    g.setFont (mulish (metrics.headerFontHeight, juce::Font::plain));
    g.drawText (text,
                juce::Rectangle<float> ((float) area.getX() + metrics.headerInset, (float) area.getY(),
                                        std::max (0.0f, (float) area.getWidth() - 2.0f * metrics.headerInset),
                                        (float) std::max (0, area.getHeight())),
                juce::Justification::centredLeft, true);
}

//==============================================================================
void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    constexpr float kArrowRightInset = 15.0f;
    constexpr float kArrowHalfWidth = 3.5f;
    constexpr float kArrowHalfHeight = 1.75f;

    const auto w = (float) width;
    const auto h = (float) height;
    const auto radius = h * 0.5f;

    // Passing true counts the box's children as well. The text label covers most of the box, and
    // without it the hover light would go out over the text.
    g.setColour (juce::Colour (box.isMouseOver (true) ? 0x1affffffu : 0x11ffffffu));
    g.fillRoundedRectangle (bodyOf (w, h), radius);
    drawRim (g, w, h, radius);

    const auto cx = w - kArrowRightInset;
    const auto cy = h * 0.5f;
    juce::Path arrow;
    // The path stays open and is stroked, not filled, which makes a chevron and not a triangle.
    arrow.startNewSubPath (cx - kArrowHalfWidth, cy - kArrowHalfHeight);
    arrow.lineTo (cx, cy + kArrowHalfHeight);
    arrow.lineTo (cx + kArrowHalfWidth, cy - kArrowHalfHeight);

    g.setColour (theme->muted);
    g.strokePath (arrow, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return mulish (kButtonFontHeight, juce::Font::plain);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    constexpr int kTextLeft = 12;
    constexpr int kArrowSpace = 34;

    // The label ends 22 pixels from the right edge (12 + width - 34), and the arrow in
    // drawComboBox starts at 18.5, so they do not touch. Change these numbers together with the
    // arrow's inset.
    label.setBounds (kTextLeft, 0, box.getWidth() - kArrowSpace, box.getHeight());
    label.setFont (mulish (kButtonFontHeight, juce::Font::plain));
}

//==============================================================================
void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    constexpr float kDisabledAlpha = 0.5f;

    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While a label is edited its text editor shows the text, so drawing it here too would show it
    // twice. The background above is still filled.
    if (label.isBeingEdited())
        return;

    auto colour = label.findColour (juce::Label::textColourId);

    if (!label.isEnabled())
        colour = withAlphaScaled (colour, kDisabledAlpha);

    g.setColour (colour);
    g.setFont (getLabelFont (label));
    // Keeps to one line: text that is too wide is squeezed down to the label's minimum horizontal
    // scale.
    g.drawFittedText (label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()),
                      label.getJustificationType(), 1, label.getMinimumHorizontalScale());
}

// Keeps only the height and boldness of the label's own font and swaps the typeface for Mulish.
// Other styles, such as italic or "SemiBold", come out plain.
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();
    const auto bold = containsWord (font.getTypefaceStyle(), "Bold");
    return mulish (font.getHeight(), bold ? juce::Font::bold : juce::Font::plain);
}

//==============================================================================
void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                    float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    constexpr double kSymmetryTolerance = 1e-6;
    constexpr float kDisabledAlpha = 0.4f;
    constexpr float kThumbWidth = 2.0f;
    constexpr float kThumbHeight = 14.0f;

    const auto left = (float) x;
    const auto right = (float) (x + width);
    const auto cy = (float) y + (float) height * 0.5f;

    g.setColour (Theme::rail);
    g.fillRect (left, cy - 1.0f, (float) width, 2.0f);

    // Symmetric ranges such as pans fill outwards from zero; the editor can pick any other origin.
    auto origin = left;
    const auto originAt = [&] (double value)
    {
        // Goes through the slider's own mapping, so the origin also lands correctly on a skewed
        // range.
        return left + (float) width * (float) slider.valueToProportionOfLength (value);
    };

    // A range of -100 to 100 adds up to 0 and fills from the position of zero, the middle if the
    // range is linear. The tolerance absorbs rounding in the limits.
    if (std::abs (slider.getMinimum() + slider.getMaximum()) <= kSymmetryTolerance)
        origin = originAt (0.0);

    // Read after the symmetry test so that it overrides it. The property holds a value in the
    // slider's own units, not a pixel or a proportion.
    if (const auto* fillFrom = slider.getProperties().getVarPointer ("fillFrom"))
        origin = originAt ((double) *fillFrom);

    // Sorted, because the thumb can be on either side of the origin. A fill of half a pixel or
    // less is left out, so a slider at its origin shows a bare rail.
    const auto a = std::min (sliderPos, origin);
    const auto b = std::max (sliderPos, origin);

    if (b - a > 0.5f)
    {
        auto track = slider.findColour (juce::Slider::trackColourId);

        if (!slider.isEnabled())
            track = withAlphaScaled (track, kDisabledAlpha);

        g.setColour (track);
        g.fillRect (a, cy - 2.0f, b - a, 4.0f);
    }

    // Keeps the whole thumb on the rail at both ends: on a rail from 10 to 210, a position of 10
    // draws it at 10, and one of 210 at 208.
    const auto thumbX = std::min (std::max (sliderPos - kThumbWidth * 0.5f, left), right - kThumbWidth);
    g.setColour (theme->text);
    g.fillRect (thumbX, cy - kThumbHeight * 0.5f, kThumbWidth, kThumbHeight);
}

int LookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    // Half of the 2-pixel thumb that drawLinearSlider paints; keep the two in step.
    return 1;
}

juce::Font LookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return mulish (13.0f, juce::Font::bold);
}
} // namespace orvane
