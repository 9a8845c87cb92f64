// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** A combo box that a screen reader names by its title and reads the chosen
    item as its value. JUCE 7.0.5's combo box reads the chosen item as its
    title too, so that "LFE mode" would never be heard. */
class NamedComboBox : public juce::ComboBox
{
public:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
};
} // namespace orvane
