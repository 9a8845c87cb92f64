// SPDX-License-Identifier: GPL-3.0-or-later
#include "GlassMenuLnf.h"

#include "BlurredCopy.h"
#include "Fonts.h"

namespace orvane
{

namespace
{
// Draws popup menus as blurred glass by painting the matching part of a stored picture of
// menuParent behind them. The picture has to be taken before the menu shows:
// getOptionsForComboBoxPopupMenu does this for combo boxes through captureBackdrop and
// blurredParent. preparePopupMenuWindow notes the menu's window, whose position
// drawPopupMenuBackgroundWithOptions uses to line the picture up. setMenuSize sets the factor that
// the measuring, the drawing and the snapshot share, so a change of window size has to go through
// it.
constexpr float kMenuScale = 1.2f;
constexpr int kBlurRadius = 9;
} // namespace

void GlassMenuLnf::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                       const juce::PopupMenu::Options& options)
{
    constexpr float kCornerRadius = 9.0f;
    const float cornerRadius = kCornerRadius * menuSize;

    if (backdrop.isNull() || menuWindow == nullptr || menuParent == nullptr || options.getParentComponent() == nullptr)
    {
        drawPopupMenuBackground (g, width, height);
        return;
    }

    const auto w = (float) width;
    const auto h = (float) height;
    const auto body = bodyOf (w, h);
    // The menu's top left corner in the parent's coordinates, which is how far the backdrop must
    // move back.
    const auto origin = menuParent->getLocalPoint (menuWindow.get(), juce::Point<float>());

    juce::Path card;
    card.addRoundedRectangle (body, cornerRadius);

    {
        // The clip keeps the picture inside the rounded corners and ends with this block, so the
        // rim and outline are drawn without it.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (card);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

        // Scale the quarter-size blur back up to the editor, then shift it so it lines up under the menu.
        auto toParent = juce::AffineTransform();

        // A 1600 wide parent at menu size 2 gives an 800 wide snapshot and a 200 wide blur, so the
        // picture is stretched by 8.
        if (backdrop.getWidth() > 0 && backdrop.getHeight() > 0)
            toParent = juce::AffineTransform::scale ((float) menuParent->getWidth() / (float) backdrop.getWidth(),
                                                     (float) menuParent->getHeight() / (float) backdrop.getHeight());

        g.drawImageTransformed (backdrop, toParent.translated (-origin.x, -origin.y));
    }

    g.setColour (juce::Colour (0xb81f1f22));
    g.fillPath (card);
    drawRim (g, w, h, cornerRadius);

    g.setColour (juce::Colour (0x99000000));
    g.drawRoundedRectangle (body, cornerRadius, 0.5f);
}

void GlassMenuLnf::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                              int& idealWidth, int& idealHeight)
{
    // An item is measured with the menu font, which already follows the window's size; a standard
    // height (a combo box's) is in design units, and a separator's is fixed, so those are scaled here.
    const float alreadySized = isSeparator ? 1.0f : menuSize;
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (
        text, isSeparator, juce::roundToInt ((float) standardMenuItemHeight * alreadySized), idealWidth, idealHeight);
    // With a menu size of 1.5 a standard height of 20 goes in as 30 and comes out as 36, which is
    // 20 * 1.2 * 1.5; a separator is multiplied by the full 1.8 here.
    const float scale = kMenuScale * menuSize / alreadySized;
    idealWidth = juce::roundToInt ((float) idealWidth * scale);
    idealHeight = juce::roundToInt ((float) idealHeight * scale);
}

void GlassMenuLnf::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                      const juce::String& text, const juce::String& shortcutKeyText,
                                      const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The base class ignores hasSubMenu, so the arrow is added on top of its finished item.
    orvane::LookAndFeel::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                            shortcutKeyText, icon, textColour);
    if (!hasSubMenu || isSeparator)
        return;

    // A small chevron at the right, sized by the menu font, muted as the combo box's arrow is.
    const float half = metrics.itemFontHeight * 0.2f;
    const float cx = (float) area.getRight() - metrics.textInset - half;
    const float cy = (float) area.getCentreY();
    juce::Path chevron;
    chevron.startNewSubPath (cx - half * 0.5f, cy - half);
    chevron.lineTo (cx + half * 0.5f, cy);
    chevron.lineTo (cx - half * 0.5f, cy + half);
    g.setColour (isHighlighted ? juce::Colours::white : theme->muted);
    g.strokePath (chevron, juce::PathStrokeType (metrics.itemFontHeight * 0.1f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
}

void GlassMenuLnf::setMenuSize (float factor)
{
    menuSize = factor;
    // Scaled from the fixed glassMenu and not from the last metrics: 1.5 followed by 2 gives an
    // item font of 31.2, not 46.8. The order must match the fields of MenuMetrics.
    metrics = { glassMenu.separatorInset * factor,  glassMenu.highlightInset * factor,
                glassMenu.highlightRadius * factor, glassMenu.itemFontHeight * factor,
                glassMenu.textInset * factor,       glassMenu.headerFontHeight * factor,
                glassMenu.headerInset * factor };
}

void GlassMenuLnf::preparePopupMenuWindow (juce::Component& window)
{
    // Held weakly, so it turns null when the menu window is deleted.
    menuWindow = &window;
}

juce::PopupMenu::Options GlassMenuLnf::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = orvane::LookAndFeel::getOptionsForComboBoxPopupMenu (box, label);

    if (menuParent == nullptr)
        return options;

    captureBackdrop();
    return options.withParentComponent (menuParent);
}

void GlassMenuLnf::captureBackdrop()
{
    if (menuParent != nullptr)
        backdrop = blurredParent();
}

juce::Image GlassMenuLnf::blurredParent() const
{
    if (menuParent == nullptr)
        return {};

    // A 1200 wide parent at size 1.5 is captured 800 wide, so the blur radius covers the same
    // share of it as at size 1. The division needs a menuSize above 0.
    return orvane::blurredCopy (
        menuParent->createComponentSnapshot (menuParent->getLocalBounds(), true, 1.0f / menuSize), kBlurRadius);
}
} // namespace orvane
