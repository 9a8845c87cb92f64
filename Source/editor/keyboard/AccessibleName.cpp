// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleName.h"

namespace orvane
{
// Stores the title and help on any component, then repeats the help as its tooltip if a runtime
// cast finds that the control can hold one.
void describeControl (juce::Component& control, const juce::String& title, const juce::String& help)
{
    control.setTitle (title);
    control.setHelpText (help);
    if (auto* tooltip = dynamic_cast<juce::SettableTooltipClient*> (&control))
        tooltip->setTooltip (help);
}
} // namespace orvane
