// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusOrder.h"

#include <algorithm>

namespace orvane
{
FocusOrder::FocusOrder (Order orderToWalk, Walk w) : order (std::move (orderToWalk)), walk (w) {}

bool FocusOrder::canReach (const juce::Component& c) const
{
    if (!c.isShowing() || !c.isEnabled())
        return false;

    return walk == Walk::keyboard ? c.getWantsKeyboardFocus() : c.isAccessible();
}

std::vector<juce::Component*> FocusOrder::getAllComponents (juce::Component* parent)
{
    // Only what lies inside `parent`: the framework asks a component that takes no focus
    // for a default among its own children before it asks its parent.
    auto all = order();
    all.erase (std::remove_if (all.begin(), all.end(),
                               [this, parent] (juce::Component* c)
                               { return !canReach (*c) || (parent != nullptr && !parent->isParentOf (c)); }),
               all.end());
    return all;
}

juce::Component* FocusOrder::getDefaultComponent (juce::Component* parent)
{
    const auto all = getAllComponents (parent);
    return all.empty() ? nullptr : all.front();
}

juce::Component* FocusOrder::step (juce::Component* current, int direction)
{
    // The ends return nothing, so the framework wraps round through getAllComponents.
    const auto all = getAllComponents (nullptr);
    const auto it = std::find (all.begin(), all.end(), current);
    if (it == all.end())
        return nullptr;

    const auto index = (int) std::distance (all.begin(), it) + direction;
    return juce::isPositiveAndBelow (index, (int) all.size()) ? all[(size_t) index] : nullptr;
}

juce::Component* FocusOrder::getNextComponent (juce::Component* current)
{
    return step (current, 1);
}

juce::Component* FocusOrder::getPreviousComponent (juce::Component* current)
{
    return step (current, -1);
}
} // namespace orvane
