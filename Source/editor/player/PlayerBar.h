// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/FilePlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane
{
/** The Standalone's file player under the strip: Open, Play or Pause, Loop, the position bar and
    the file's name and time. Empty, it says how to open a file; a file that cannot play is named
    with the reason. It follows the player on the window's timer. */
class PlayerBar : public juce::Component
{
public:
    /** In the design space; a whole number of pixels at every window size. */
    static constexpr int kHeight = 40;

    explicit PlayerBar (FilePlayer&);

    /** Brings the buttons, the bar and the text up to date with the player. */
    void refresh();

    /** Play or pause, as the space bar does; nothing while there is no track. */
    void togglePlaying();

    /** What the bar says beside the buttons. */
    juce::String caption() const;

    /** Called when Open is clicked. */
    std::function<void()> onOpen;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton openButton { juce::CharPointer_UTF8 ("Open\xe2\x80\xa6") };
    juce::TextButton playButton { "Play" };
    juce::ToggleButton loopButton { "Loop" };
    juce::Slider positionBar { juce::Slider::LinearBar, juce::Slider::NoTextBox };

private:
    FilePlayer& player;
    juce::String shownCaption;
};
} // namespace orvane
