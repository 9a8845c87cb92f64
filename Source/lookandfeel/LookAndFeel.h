// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** The editor's flat, dark look: pill-shaped controls with a faint white body
    and a rim that fades downwards, a blue accent and Mulish text everywhere.

    Every standard control the editor uses draws through here; the glass menus
    build on it. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();

    /** Writes the theme and accent colours into the framework's colour table. */
    void applyThemeColours();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted,
                               bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

    const Theme* theme = &darkTheme;

protected:
    /** Insets and font sizes of popup menu items, so that the glass menus can
        draw the same items at their own scale. */
    struct MenuMetrics
    {
        float separatorInset;
        float highlightInset;
        float highlightRadius;
        float itemFontHeight;
        float textInset;
        float headerFontHeight;
        float headerInset;
    };

    static constexpr MenuMetrics plainMenu { 8.0f, 5.0f, 5.0f, 13.0f, 13.0f, 11.5f, 12.0f };

    /** The metrics every menu item, header and font of this look-and-feel uses. */
    virtual const MenuMetrics& menuMetrics() const { return plainMenu; }

    void drawMenuItem (juce::Graphics&, juce::Rectangle<int> area, bool isSeparator, bool isActive, bool isHighlighted,
                       bool isTicked, const juce::String& text, const MenuMetrics&,
                       const juce::String& shortcutKeyText = {}) const;
    void drawMenuHeader (juce::Graphics&, juce::Rectangle<int> area, const juce::String& text,
                         const MenuMetrics&) const;

    /** The room a ticked item keeps at its end for the tick, in menu font heights. */
    static constexpr float kTickWidth = 1.2f;

    /** A ticked item's check mark, in the current colour, at the right of `area`. */
    static void drawTick (juce::Graphics&, juce::Rectangle<float> area, const MenuMetrics&);

    /** The body of a w by h component, inset by half a pixel. */
    static juce::Rectangle<float> bodyOf (float width, float height);

    /** The thin white rim that fades downwards, drawn just inside the body. */
    static void drawRim (juce::Graphics&, float width, float height, float cornerRadius);
};
} // namespace orvane
