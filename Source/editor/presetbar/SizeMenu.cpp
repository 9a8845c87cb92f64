// SPDX-License-Identifier: GPL-3.0-or-later
#include "SizeMenu.h"

#include "storage/EditorSettings.h"

namespace orvane
{
// Builds a submenu from the settings' size list and decodes a choice by subtracting the same
// offset: ID 2100 gives 100, which counts only if isSize accepts it.
void SizeMenu::addTo (juce::PopupMenu& menu, int currentPercent)
{
    juce::PopupMenu sizes;
    for (const int percent : EditorSettings::kSizes)
        sizes.addItem (kFirstId + percent, juce::String (percent) + " %", true, percent == currentPercent);
    menu.addSubMenu ("Size", sizes);
}

int SizeMenu::sizeOf (int itemId)
{
    const int percent = itemId - kFirstId;
    return EditorSettings::isSize (percent) ? percent : 0;
}
} // namespace orvane
