// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/panner/FieldArcs.h"
#include "editor/panner/GoniometerDots.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orvane
{
class PannerComponent;

/** Everything the editor window paints itself: the background and its grain,
    the title, the layout caption, the two cards and the strip's captions, and
    under the panner its field, goniometer and arcs. The field is still between
    layout changes and the arcs between changes of a pair, so they are painted
    once into images at pixel size; each paint copies from there and blends the
    goniometer's dots over them. */
class EditorBackdrop
{
public:
    /** The name of an output with this many channels: "7.1.4", "5.1", … or "9 ch". */
    static juce::String layoutName (int numOutputChannels);

    /** Copies the backdrop for an output of `numOutputChannels`, painting it first
        if it is not cached for that output, for the panner's field as it is now and for
        the pixel scale of `g`, then adds the goniometer. `lfeBox` places the "LFE" caption. */
    void paint (juce::Graphics&, int numOutputChannels, juce::Rectangle<int> lfeBox, PannerComponent&);

    /** True once painted for an output other than `numOutputChannels`. */
    bool isStaleFor (int numOutputChannels) const noexcept
    {
        return cache.isValid() && numOutputChannels != cachedChannels;
    }

    /** Without caching, every paint draws the background afresh and leaves the field to the
        panner: the picture every cached frame must equal. */
    void setCaching (bool shouldCache);

private:
    void paintBackground (juce::Graphics&, int numOutputChannels, juce::Rectangle<int> lfeBox) const;
    static void paintPannerField (juce::Graphics&, PannerComponent&);
    void drawCard (juce::Graphics&, float top, float height) const;
    void drawLayoutCaption (juce::Graphics&, int numOutputChannels) const;

    bool caching = true;
    // The background and field; that with the arcs; and what was last shown, that with the dots.
    juce::Image cache, still, shown;
    float cachedScale = 0.0f;
    FieldArcs arcs;
    GoniometerDots dots;
    int cachedChannels = -1; // the output the cached image names
    bool cachedDraggingOff = false; // the centre zone's tint the cached field shows
};
} // namespace orvane
