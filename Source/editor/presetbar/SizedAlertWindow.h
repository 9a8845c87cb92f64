// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** An alert window drawn `size` times larger than the framework would draw it over its
    window (which already follows a host's display scale), for a dialog over an editor
    window the user has made larger or smaller than standard. */
class SizedAlertWindow : public juce::AlertWindow
{
public:
    SizedAlertWindow (const juce::String& title, const juce::String& message, juce::MessageBoxIconType,
                      juce::Component* window, float size);

    float getDesktopScaleFactor() const override;

private:
    const float size;
};
} // namespace orvane
