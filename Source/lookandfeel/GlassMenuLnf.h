// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LookAndFeel.h"

namespace orvane
{

/** The editor's look-and-feel: popup menus opened inside the editor are drawn
    as frosted glass over a blurred snapshot of it, at the editor's 1.2 scale
    times the window's size.

    Menus with no parent, or before a snapshot exists, fall back to the plain
    dark card. */
class GlassMenuLnf : public orvane::LookAndFeel
{
public:
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void preparePopupMenuWindow (juce::Component& window) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    /** Draws the menus for a window at `factor` times its standard size. */
    void setMenuSize (float factor);

    /** Snapshots and blurs `menuParent`; call it just before a glass menu opens. */
    void captureBackdrop();

    /** A blurred copy of `menuParent` for glass drawn over it (null without one), taken at the
        standard window's pixels so that the frost looks the same at every size. */
    juce::Image blurredParent() const;

    juce::Component* menuParent = nullptr;
    juce::Image backdrop;
    juce::WeakReference<juce::Component> menuWindow;

protected:
    const MenuMetrics& menuMetrics() const override { return metrics; }

private:
    static constexpr MenuMetrics glassMenu { 9.6f, 6.0f, 6.0f, 15.6f, 16.0f, 13.8f, 14.0f };

    float menuSize = 1.0f;
    MenuMetrics metrics = glassMenu;
};
} // namespace orvane
