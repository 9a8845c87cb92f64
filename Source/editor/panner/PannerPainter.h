// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MonoText.h"
#include "PannerGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace orvane
{

class PannerComponent;
struct PannerSource;
struct SourcePair;

/** Draws the panner from its current state, back to front: the field with its
    spokes, rings and labels, the goniometer, the pair arcs, the sources with
    their halos, the legend and the info bubble. What depends only on the
    component's size is built once per size, since the panner repaints at 60 Hz. */
class PannerPainter
{
public:
    PannerPainter();

    /** The whole panner: its field, the goniometer, the arcs, then what moves over them. */
    void paint (juce::Graphics&, const PannerComponent&);

    /** The field: spokes, rings, the centre zone and their labels. It changes only with
        the size and while an off source is dragged, so a window may keep it in a cached picture. */
    void paintField (juce::Graphics&, const PannerComponent&);

    /** The spectral view, over the field and under the goniometer. It changes at up to the halo
        rate while audio plays, so a window keeps it in a picture of its own over the field's. */
    void paintSteeringView (juce::Graphics&, const PannerComponent&) const;

    /** Everything drawn over the field, the goniometer and the arcs: sources and halos, legend, bubble. */
    void paintOverlay (juce::Graphics&, const PannerComponent&);

    /** A pair's arc as drawn: round the centre from one member through the front to the other. */
    struct Arc
    {
        int pair;
        juce::Point<float> centre;
        float radius, angle;
        juce::Colour colour;

        /** Whether a disc may share a pixel with the arc, antialiased edges included. */
        bool mayTouch (const Disc&) const noexcept;

        bool looksLike (const Arc& other) const noexcept
        {
            return pair == other.pair && centre == other.centre && radius == other.radius && angle == other.angle &&
                   colour == other.colour;
        }
    };

    /** The arcs drawn for the panner as it is now, back to front, outlined for `pixelScale`
        pixels per point. They lie over the goniometer, but a window may keep them under it
        where no dot comes near them (see Arc::mayTouch). */
    const std::vector<Arc>& arcs (const PannerComponent&, float pixelScale);

    /** What a stroke of one of the arcs last returned fills; it changes when they do. */
    const juce::Path& outline (const Arc& arc) const noexcept { return arcOutlines[(size_t) arc.pair].outline; }

    /** Where what paintOverlay draws may put pixels. The renderer rounds a run of pixels cut
        by a repaint's border differently from the whole run, so a repaint that must equal a
        full paint keeps its borders out of it. */
    struct OverlayFootprint
    {
        std::vector<juce::Rectangle<float>> boxes;

        /** The x-ranges it covers in the rows from `top` to `bottom`, added to `extents`. */
        void extents (float top, float bottom, std::vector<juce::Range<float>>& extents) const;
    };

    /** The overlay's footprint for the panner as it is now, with room for antialiased edges. */
    void overlayFootprint (const PannerComponent&, OverlayFootprint&) const;

    /** Where the spectral view draws, lit or dark: every part that a change of it repaints. */
    void spectralViewAreas (const PannerComponent&, std::vector<juce::Rectangle<float>>& areas) const;

    /** Where source `index`'s level halo is drawn for `meter`, if it is. */
    static std::optional<Disc> halo (const PannerComponent&, size_t index, float meter);

private:
    struct Shape
    {
        juce::Path path;
        juce::Colour colour;
    };

    struct Label
    {
        juce::String text;
        juce::Rectangle<float> box;
        juce::Justification justification;
    };

    void rebuildField (int width, int height);
    static float discRadius (const PannerSource&);
    static std::optional<float> arcRadius (const PannerComponent&, const SourcePair&); // none when not drawn
    static std::optional<juce::Line<float>> focusLine (const PannerComponent&);
    static std::optional<juce::Rectangle<float>> sourceExtent (const PannerComponent&, size_t index);
    static std::optional<Disc> keyboardRing (const PannerComponent&, size_t index); // the ring's centre line
    std::optional<juce::Rectangle<float>> bubbleBox (const PannerComponent&) const;
    static void drawLabels (juce::Graphics&, const std::vector<Label>&, const juce::Font&, juce::Colour);
    void drawGoniometer (juce::Graphics&, const PannerComponent&) const;

    /** One part of the spectral view: a stage cell of a band, or one side of a pair's ambience. */
    struct ViewPart
    {
        juce::Path path;
        juce::Colour colour; // at the part's brightness now
    };
    static void spectralViewParts (const PannerComponent&, std::vector<ViewPart>&);
    static juce::Rectangle<float> directShareBox (juce::Rectangle<float> header) noexcept;
    void drawArcs (juce::Graphics&, const PannerComponent&);
    void drawFocusLine (juce::Graphics&, const PannerComponent&) const;
    void drawOffDots (juce::Graphics&, const PannerComponent&) const;
    void drawSources (juce::Graphics&, const PannerComponent&) const;
    void drawLegend (juce::Graphics&, const PannerComponent&) const;
    void drawBubble (juce::Graphics&, const PannerComponent&) const;

    // Built for one size: the strokes under and over the centre zone's fill,
    // that fill's disc, and the texts that never change.
    int fieldWidth = -1, fieldHeight = -1;
    std::vector<Shape> underZone, overZone;
    juce::Path centreZone;
    std::vector<Label> angleLabels, levelLabels, headerLabels;
    juce::Rectangle<float> headerBox; // round every header label

    // Each pair's arc as the outline a stroke of it fills, kept while the arc and the pixel
    // scale stay the same: stroking is most of an arc's cost, and it repaints at 60 Hz.
    struct ArcOutline
    {
        juce::Point<float> centre;
        float radius = -1.0f, angle = 0.0f, scale = 0.0f;
        juce::Path outline;
    };
    std::vector<ArcOutline> arcOutlines;
    std::vector<Arc> shownArcs;

    juce::Font angleFont, levelFont, headerFont, legendFont, bubbleFont, nameFont, longNameFont;
    MonoText legendNumbers, bubbleNumbers;

    // Bubble widths, measured once: the longest group name, the widest pan and level readouts.
    float bubbleName = 0.0f, bubblePan = 0.0f, bubbleDb = 0.0f;
};
} // namespace orvane
