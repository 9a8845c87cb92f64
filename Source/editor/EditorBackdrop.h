// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
/** Everything the editor window paints itself: the background and its grain,
    the title, the layout caption, the two cards and the strip's captions.
    It is still between layout changes, so it is painted once into an image
    at pixel size and copied from there. */
class EditorBackdrop
{
public:
    /** The name of an output with this many channels: "7.1.4", "5.1", … or "9 ch". */
    static juce::String layoutName (int numOutputChannels);

    /** Copies the backdrop for an output of `numOutputChannels`, painting it first
        if it is not cached for that output. `lfeBox` places the "LFE" caption. */
    void paint (juce::Graphics&, int numOutputChannels, juce::Rectangle<int> lfeBox);

    /** True once painted for an output other than `numOutputChannels`. */
    bool isStaleFor (int numOutputChannels) const noexcept
    {
        return cache.isValid() && numOutputChannels != cachedChannels;
    }

private:
    void paintBackground (juce::Graphics&, int numOutputChannels, juce::Rectangle<int> lfeBox) const;
    void drawCard (juce::Graphics&, float top, float height) const;
    void drawLayoutCaption (juce::Graphics&, int numOutputChannels) const;

    juce::Image cache;
    int cachedChannels = -1; // the output the cached image names
};
} // namespace orvane
