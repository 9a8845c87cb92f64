// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** The editor window's background: the colour and its grain, the title, the layout
    caption, the two cards and the strip's captions. */
class EditorBackdrop
{
public:
    /** What the background shows besides its fixed parts. */
    struct Look
    {
        int numOutputChannels = 0; // named in the layout caption
        juce::Rectangle<int> lfeBox; // places the "LFE" caption
        float scale = 1.0f; // from the design space to the window

        bool operator== (const Look& other) const noexcept
        {
            return numOutputChannels == other.numOutputChannels && lfeBox == other.lfeBox && scale == other.scale;
        }
    };

    /** The name of an output with this many channels: "7.1.4", "5.1", … or "9 ch". */
    static juce::String layoutName (int numOutputChannels);

    /** Paints the background in the window's coordinates; `g`'s state is kept. */
    void paint (juce::Graphics&, const Look&) const;

private:
    void drawCard (juce::Graphics&, float top, float height) const;
    void drawLayoutCaption (juce::Graphics&, int numOutputChannels) const;
};
} // namespace orvane
