// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FocusOrder.h"

namespace orvane
{
/** Takes Tab from the window into its controls: Tab to the first, Shift+Tab to
    the last. The framework moves the focus on only from a control, so a window
    that holds the focus itself (to hear its shortcuts with no control focused)
    would otherwise keep it. */
class FocusEntry : public juce::KeyListener
{
public:
    explicit FocusEntry (FocusOrder::Order);

    bool keyPressed (const juce::KeyPress&, juce::Component* window) override;

private:
    FocusOrder::Order order;
};
} // namespace orvane
