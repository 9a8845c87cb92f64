// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Goniometer.h"
#include "PannerGeometry.h"
#include "PannerPainter.h"
#include "PannerScene.h"
#include "RepaintGrid.h"
#include "SteeringView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orvane
{
class PannerSourceHandle;

/** The circular field seen from above with the listener at the centre: every
    speaker is a source whose angle is its azimuth and whose distance is its
    level. The user drags, wheels and clicks the sources and the legend; the
    panner keeps its own copy of the scene and reports changes through its callbacks.
    It has no timer: the window feeds its meters and goniometer, then ticks it. */
class PannerComponent : public juce::Component
{
public:
    struct LegendRow
    {
        juce::String name;
        juce::Colour colour;
        juce::Rectangle<float> bounds;
    };

    PannerComponent();
    ~PannerComponent() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Decays the goniometer and repaints what changed since the last tick: the cells
        where a dot shows now or showed then, and, every kTicksPerHaloStep ticks, every
        halo whose meter moved. */
    void tick();

    /** The halos follow the meters at half the tick rate, about 31 Hz: as smooth to the eye,
        and each halo step repaints the sources round it, which at every tick costs the
        editor a fifth more. */
    static constexpr int kTicksPerHaloStep = 2;

    /** The level source `index`'s halo shows: its meter as the last halo step took it. */
    float haloLevel (size_t index) const noexcept { return shownMeters[index]; }

    /** Paints the field alone, for a window that keeps it in its cached pictures (see paintsUnderlay). */
    void paintField (juce::Graphics&);

    /** Paints the spectral view alone, over the field, for a window that keeps it in its cached pictures. */
    void paintSteeringView (juce::Graphics&);

    /** The pairs' arcs as painted now, for a window that keeps them in its cached pictures. */
    const std::vector<PannerPainter::Arc>& arcs (float pixelScale) { return painter.arcs (*this, pixelScale); }

    /** What a stroke of one of those arcs fills, until they are asked for again. */
    const juce::Path& arcOutline (const PannerPainter::Arc& arc) const noexcept { return painter.outline (arc); }

    /** The areas the last tick asked to repaint; empty when nothing moved. */
    const juce::RectangleList<int>& getTickRepaints() const noexcept { return tickRepaints; }

    /** True while the mouse drags a source that is off, which tints the centre zone. */
    bool isDraggingOffSource() const noexcept;

    /** Places a pair at the panner's correlation `c` (1 at the front, 0 at the rear). */
    void setCorrelation (const juce::String& pairName, float c);

    /** Sets a group's level from a normalised weight: 0 is -70 dB (off), 1 is 0 dB. */
    void setWeight (const juce::String& groupName, float w);

    /** Feeds one speaker's linear peak level to its halo. */
    void setSourceLevel (const juce::String& sourceName, float level);

    /** Sets the level of every member of a group and reports it. */
    void setGroupDb (const juce::String& name, double db);

    /** In Spectral mode the L/R angle is the front stage's width: its readings then say
        where a hard-left source lands, not where the pair stands. */
    void setStageWidthReading (bool on);

    /** What a source's angle reads, in degrees: its azimuth, or in the stage-width reading,
        for L/R, the azimuth a hard-left source lands at between C and L. */
    double angleReading (const PannerSource&) const;

    /** Where a source is drawn and hit: at its azimuth, or in the stage-width reading, the L/R
        pair where its reading says, so the handle and its value agree. */
    juce::Point<float> sourcePosition (const PannerSource&) const noexcept;

    /** A pair's angle from the front in degrees (0 for the centre), and a group's level in dB. */
    double pairAngle (const juce::String& pairName) const;

    /** A pair's angle as its label reads it (see angleReading), and whether that is the
        stage-width reading. */
    double pairReading (const juce::String& pairName) const;
    bool readsStageWidth (const juce::String& pairName) const noexcept;
    double groupDb (const juce::String& groupName) const;

    /** Turns a pair to `degrees` from the front, kept within its range and to whole
        degrees, and reports its correlation if that moved it. */
    void moveAngle (const juce::String& pairName, double degrees);

    /** Sets a group's level, kept within off and 0 dB, and reports it if that changed it. */
    void moveLevel (const juce::String& groupName, double db);

    /** Steps a group's level as the keys do: an off group comes on at the lowest level
        the mouse sets, and steps down from there go off. */
    void nudgeLevel (const juce::String& groupName, double stepDb);

    /** One control per legend row, in the legend's order, for the keyboard and screen readers. */
    const std::vector<std::unique_ptr<PannerSourceHandle>>& sourceHandles() const noexcept { return handles; }

    /** The group whose handle has the keyboard focus, which the painting rings; empty if none. */
    juce::String keyboardGroup() const;

    std::vector<int> groupMembers (const juce::String& name) const;
    juce::String groupName (int index) const;
    int hitSource (juce::Point<float> p) const;
    juce::Point<float> offDotPos (int index) const;
    std::vector<LegendRow> legendRows() const;
    PannerGeometry geometry() const noexcept { return { getWidth(), getHeight() }; }

    const std::vector<PannerSource>& getSources() const noexcept { return sources; }
    const std::vector<SourcePair>& getPairs() const noexcept { return pairs; }
    int getDragIndex() const noexcept { return dragIndex; }
    int getHoverIndex() const noexcept { return hoverIndex; }
    const juce::String& getHoverLegend() const noexcept { return hoverLegend; }

    /** The source the painting highlights: the dragged one, else the hovered one, else -1. */
    int getFocusIndex() const noexcept { return dragIndex >= 0 ? dragIndex : hoverIndex; }

    std::function<void (const juce::String&, float)> onCorrelationChanged;
    std::function<void (const juce::String&, float)> onWeightChanged;
    std::function<void (const juce::String&)> onDoubleClick;

    /** Bound a press on a source, from mouse-down to mouse-up, and announce a
        wheel turn before its change, so that the changes can be grouped. */
    std::function<void()> onDragStart, onDragEnd, onWheelTurn;

    bool showMeters = true;
    bool paintsUnderlay = true; // false when the window paints the field, the goniometer and the arcs under the panner

    /** Fed by the window with the input's points. */
    Goniometer goniometer;

    /** Fed by the window with the spectral path's frames; shown in Spectral mode. It steps with
        the halos, and a step that changes it repaints where it draws. */
    SteeringView spectralView;

    /** Changes whenever what the spectral view draws does, for a window that keeps it in its
        cached field. */
    std::uint32_t spectralViewStamp() const noexcept { return viewStamp; }

private:
    void dragLevel (const juce::String& group, juce::Point<float> offset, bool fine);
    void dragAngle (const SourcePair& pair, juce::Point<float> offset);
    void placePair (const SourcePair& pair, double azimuth);
    const SourcePair* findPair (const juce::String& name) const;
    void placeHandles();
    bool readsStageWidth (const PannerSource&) const;
    juce::String legendRowAt (juce::Point<float> p) const;
    void toggleGroup (const juce::String& name);

    std::vector<PannerSource> sources;
    std::vector<SourcePair> pairs;
    bool applyingExternal = false;
    bool stageWidthReading = false;
    int dragIndex = -1;
    int hoverIndex = -1;
    juce::String hoverLegend;
    std::map<juce::String, double> savedGroupDb;
    PannerPainter painter;
    std::vector<std::unique_ptr<PannerSourceHandle>> handles;
    bool handlesStale = false; // sources moved by the parameters since the handles were placed

    RepaintGrid repaintGrid;
    std::vector<float> shownMeters; // what the halos show
    int ticksSinceHaloStep = 0;
    juce::RectangleList<int> tickRepaints;
    PannerPainter::OverlayFootprint footprint; // the painter's, and of the components in front
    std::uint32_t viewStamp = 0;
    std::vector<juce::Rectangle<float>> viewAreas;

    /** Adds where the parent's components in front of the panner cover it, in the panner's coordinates. */
    void addAreasInFront (std::vector<juce::Rectangle<float>>& areas) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PannerComponent)
};
} // namespace orvane
