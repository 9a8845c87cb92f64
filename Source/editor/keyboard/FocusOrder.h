// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace orvane
{
/** Walks the window's controls in one given order, for Tab and Shift+Tab and
    for the accessibility tree alike, so that both read the window the same way.
    The order is asked for on every walk, since controls come and go. */
class FocusOrder : public juce::ComponentTraverser
{
public:
    using Order = std::function<std::vector<juce::Component*>()>;

    enum class Walk
    {
        keyboard, // controls that take keyboard focus now
        accessibility // controls a screen reader can reach now
    };

    FocusOrder (Order, Walk);

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    bool canReach (const juce::Component&) const;
    juce::Component* step (juce::Component* current, int direction);

    Order order;
    Walk walk;
};
} // namespace orvane
