// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** A caption the window paints, made clickable: nothing of its own but a faint pill under the
    mouse, and a hand cursor, so that it reads as a choice. */
class CaptionButton : public juce::Button
{
public:
    explicit CaptionButton (const juce::String& name) : juce::Button (name)
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace orvane
