// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane
{

/** The card of mouse and keyboard gestures drawn over the editor, on a frosted
    copy of the window. A click on its close box or outside the card, or Escape,
    asks the owner to close it through `onClose`. */
class ShortcutsPanel : public juce::Component
{
public:
    ShortcutsPanel();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    /** The card and its close box, in the panel's own coordinates. */
    juce::Rectangle<float> cardBounds() const;
    juce::Rectangle<float> closeBoxBounds() const;

    std::function<void()> onClose;
    juce::Image backdrop;
};
} // namespace orvane
