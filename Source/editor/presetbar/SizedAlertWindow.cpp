// SPDX-License-Identifier: GPL-3.0-or-later
#include "SizedAlertWindow.h"

namespace orvane
{
SizedAlertWindow::SizedAlertWindow (const juce::String& title, const juce::String& message,
                                    juce::MessageBoxIconType icon, juce::Component* window, float s)
    : juce::AlertWindow (title, message, icon, window), size (s)
{
}

float SizedAlertWindow::getDesktopScaleFactor() const
{
    return juce::AlertWindow::getDesktopScaleFactor() * size;
}
} // namespace orvane
