// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SyntheticMouse.h"

#include <editor/panner/PannerComponent.h>

#include <lookandfeel/Theme.h>

#include <vector>

/** A panner at the editor's size with its callbacks recorded, driven by
    synthetic mouse events, and rendered into software images. */
struct PannerRig
{
    struct Call
    {
        juce::String kind, name;
        float value;
    };

    static constexpr int kWidth = 724;
    static constexpr int kHeight = 448;

    // The editor's card over the window background, as the panner is seen in the editor.
    inline static const juce::Colour backdrop = orvane::darkTheme.bg.overlaidWith (juce::Colour (0x9e26262a));

    explicit PannerRig (int width = kWidth, int height = kHeight)
    {
        panner.setSize (width, height);
        panner.onCorrelationChanged = [this] (const juce::String& name, float c)
        {
            calls.push_back ({ "correlation", name, c });
        };
        panner.onWeightChanged = [this] (const juce::String& name, float w)
        {
            calls.push_back ({ "weight", name, w });
        };
        panner.onDoubleClick = [this] (const juce::String& name)
        {
            calls.push_back ({ "double-click", name, 0.0f });
        };
    }

    juce::Point<float> centre() const { return panner.geometry().getCentre(); }

    /** Ticks until the halos show the meters as they are now. */
    void stepHalos()
    {
        for (int i = 0; i < orvane::PannerComponent::kTicksPerHaloStep; ++i)
            panner.tick();
    }

    /** Where a source of this azimuth and level is drawn. */
    juce::Point<float> at (double azimuth, double db) const
    {
        return panner.geometry().positionOf (azimuth, orvane::PannerGeometry::radiusForDb (db));
    }

    juce::Point<float> positionOf (int index) const
    {
        return panner.geometry().positionOf (panner.getSources()[(size_t) index]);
    }

    const orvane::PannerSource& source (int index) const { return panner.getSources()[(size_t) index]; }

    juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        return mouseEventAt (panner, position, mods, clicks);
    }

    void press (juce::Point<float> p, juce::ModifierKeys mods = {}) { panner.mouseDown (event (p, mods)); }
    void drag (juce::Point<float> p, juce::ModifierKeys mods = {}) { panner.mouseDrag (event (p, mods)); }
    void release (juce::Point<float> p) { panner.mouseUp (event (p)); }
    void move (juce::Point<float> p) { panner.mouseMove (event (p)); }

    void wheel (juce::Point<float> p, float deltaY, juce::ModifierKeys mods = {}, bool reversed = false,
                float deltaX = 0.0f)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        panner.mouseWheelMove (event (p, mods), details);
    }

    /** The panner painted over the editor's backdrop at `scale`, in a software image. */
    juce::Image render (float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panner.getWidth() * scale),
                           juce::roundToInt ((float) panner.getHeight() * scale), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.addTransform (juce::AffineTransform::scale (scale));
        panner.paint (g);
        return image;
    }

    orvane::PannerComponent panner;
    std::vector<Call> calls;
};
