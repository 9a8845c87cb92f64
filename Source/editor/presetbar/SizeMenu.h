// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** The dots menu's "Size" submenu: every window size, the current one ticked. An
    item's ID is kFirstId plus its size in percent, clear of the menu's other items. */
class SizeMenu
{
public:
    static constexpr int kFirstId = 2000;

    /** Adds the submenu to `menu`, with `currentPercent` ticked. */
    static void addTo (juce::PopupMenu& menu, int currentPercent);

    /** The size in percent that a submenu item chooses; 0 for any other item. */
    static int sizeOf (int itemId);
};
} // namespace orvane
