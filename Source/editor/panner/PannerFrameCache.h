// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FieldArcs.h"
#include "GoniometerDots.h"
#include "editor/backdrop/EditorBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace orvane
{
class PannerComponent;

/** The window's picture up to the panner's overlay, kept at the screen's pixel size so
    that a tick of the panner costs a copy and a few dots. It holds four pictures, each
    made from the one before: the ground (the window's backdrop and the panner's field),
    the field (that with the spectral view), the field with the pairs' arcs, and the picture
    shown, that with the goniometer's dots.
    README.md beside this file describes the design and what it relies on. */
class PannerFrameCache
{
public:
    /** Paints the window that holds `panner` as far as the panner's overlay: `backdrop`
        as `look` has it, then the panner's field, arcs and goniometer. What the panner's
        state changed since the last paint is brought up to date first. */
    void paint (juce::Graphics&, const EditorBackdrop& backdrop, const EditorBackdrop::Look& look,
                PannerComponent& panner);

    /** Drops every picture: the next paint draws them all afresh. */
    void reset();

private:
    /** Everything the field picture is drawn from and every picture is laid out by. */
    struct Key
    {
        EditorBackdrop::Look look;
        juce::Rectangle<int> window, pannerBounds;
        juce::AffineTransform pannerTransform;
        bool draggingOff = false; // tints the centre zone
        float pixelScale = 0.0f;

        bool operator== (const Key&) const noexcept;

        /** From the panner's coordinates to the pictures' pixels. */
        juce::AffineTransform toPixels() const;
    };

    void drawGround (const EditorBackdrop&, PannerComponent&);
    void drawSteeringView (PannerComponent&);
    void paintUnderPanner (juce::Graphics&, const std::function<void (juce::Graphics&)>&) const;
    void drawArcs();
    void show (juce::Graphics&, const PannerComponent&) const;

    Key key;
    juce::Image ground, field, fieldWithArcs, shown; // ground: the field without the spectral view
    std::uint32_t spectralViewStamp = 0;
    FieldArcs arcs;
    GoniometerDots dots;
};
} // namespace orvane
