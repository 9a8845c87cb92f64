// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerPainter.h"

#include "PannerColours.h"
#include "PannerGeometry.h"
#include "PannerText.h"

#include "PannerComponent.h"
#include "lookandfeel/Theme.h"
#include "processor/SpeakerPositions.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

using namespace orvane::panner;

namespace
{
// Draws the panner in layers: the field, the spectral view, the goniometer, the pairs' arcs and an
// overlay of sources, legend and bubble, which can be painted together or one by one. What depends
// on the component's size alone is laid out once in rebuildField and kept as filled paths and
// labels; the rest is worked out from the panner at each call. Small helpers give the place of an
// item both to the code that draws it and to the code that reports the area it covers, so the two
// stay in step. The spectral view and the legend need a layout made before them.
constexpr float kFloorDiscRadius = 13.0f;
constexpr float kHaloThreshold = 0.005f;
constexpr float kHeightDiscRadius = 12.0f;
constexpr float kHoverDimming = 0.4f;
// Lengths drawn and skipped in turn: 2 on, 3 off.
constexpr float kDotDashes[] = { 2.0f, 3.0f };
constexpr float kHeightArcDashes[] = { 4.0f, 4.0f };
constexpr float kBubbleHeight = 20.0f;
constexpr float kBubblePadding = 8.0f;
constexpr float kEdgeMargin = 6.0f;
constexpr float kArcThickness = 1.8f;
constexpr float kOffDotRadius = 3.0f;
constexpr int kOverhang = 4; // antialiased edges and glyphs past a box
// The white focus ring is centred 3 past the disc and 1.5 thick, so it ends at 3.75. This ring is
// centred at 6.5 and 2 thick, so it starts at 5.5 and leaves a gap of 1.75.
constexpr float kKeyboardRingGap = 6.5f; // past the disc, clear of the hover ring
constexpr float kKeyboardRingThickness = 2.0f;

// The spectral view: the direct part in three shades, lows to highs from the inside out, on the
// front stage; the ambience beside each member of a pair, on the pair's arc.
const juce::Colour kDirectShades[] { juce::Colour (0xff3f6fd8), juce::Colour (0xff5aa2f5), juce::Colour (0xffa3d2ff) };
const juce::Colour kAmbience { 0xffb98cf0 };
constexpr float kViewMaxAlpha = 0.6f;
constexpr float kStageInnerRadius = 120.0f, kStageBandWidth = 16.0f;
constexpr double kAmbienceHalfSpan = 12.0; // degrees either side of a member
constexpr float kAmbienceHalfWidth = 6.0f;

const juce::Colour kFaintLine { 0x0fffffff };
const juce::Colour kFaintEdge { 0x14ffffff };

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path path;
    path.addEllipse (Disc { centre, radius }.area());
    return path;
}

/** The outline of a circle, made as Graphics::drawEllipse makes it. */
juce::Path ring (juce::Point<float> centre, float radius, float thickness)
{
    auto path = circle (centre, radius + thickness * 0.5f);
    path.addPath (circle (centre, radius - thickness * 0.5f));
    // Both circles run the same way round, so non-zero winding would fill the middle too. Even-odd
    // leaves the band: radius 180 and thickness 1.5 fill from 179.25 to 180.75.
    path.setUsingNonZeroWinding (false);
    return path;
}

juce::Path segment (juce::Point<float> from, juce::Point<float> to, float thickness)
{
    juce::Path path;
    path.addLineSegment ({ from, to }, thickness);
    return path;
}

// Taking the array by reference lets the compiler count the dashes. The result is an outline to be
// filled, not a line to be stroked again.
template <size_t numDashes>
juce::Path dashed (const juce::Path& source, float thickness, const float (&dashes)[numDashes])
{
    juce::Path outline;
    juce::PathStrokeType (thickness).createDashedStroke (outline, source, dashes, (int) numDashes);
    return outline;
}

juce::String minus()
{
    return juce::String::charToString (kMinusSign);
}

juce::String degrees (int value)
{
    return juce::String (value) + kDegreeSign;
}

/** The software renderer sizes a path's edge table to the whole clip, which
    for a small shape costs more than the fill itself; a clip of the shape's
    own size (with room for its edges) avoids that. */
class LocalClip
{
public:
    // The state is saved before the clip narrows and restored when the object dies, so it has to
    // be a named local that outlives the drawing. A temporary would give the wide clip back at
    // once.
    LocalClip (juce::Graphics& g, juce::Rectangle<float> area) : state (g)
    {
        g.reduceClipRegion (area.getSmallestIntegerContainer().expanded (2));
    }

private:
    juce::Graphics::ScopedSaveState state;
};

/** Whether anything drawn within `area` can reach the pixels being repainted: a tick
    repaints small parts of the panner, and most items lie outside all of them. Under the
    panner's scale the framework's own test looks at the bounds of the whole repaint only,
    so where that passes, the area is clipped against the repaint's parts themselves. */
bool reaches (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto box = area.getSmallestIntegerContainer().expanded (kOverhang);
    if (!g.clipRegionIntersects (box))
        return false;

    // The trial clip is undone on return, so the caller's clip is unchanged. The result is true
    // when some part of the box is left to paint.
    const juce::Graphics::ScopedSaveState state (g);
    return g.reduceClipRegion (box);
}

/** The legend: its header and its rows. */
juce::Rectangle<float> legendExtent (juce::Rectangle<float> header, const std::vector<PannerComponent::LegendRow>& rows)
{
    for (const auto& row : rows)
        header = header.getUnion (row.bounds);
    return header;
}

/** Where a source's name is written, centred on it. */
juce::Rectangle<float> nameBox (juce::Point<float> p)
{
    return { p.x - 16.0f, p.y - 6.5f, 32.0f, 14.0f };
}

/** A source switched off: drawn as a small dot on the ring round the centre. */
bool isOffDot (const PannerSource& s)
{
    return !isHidden (s) && isOff (s);
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto area = Disc { centre, radius }.area();
    const LocalClip clip (g, area);
    g.fillEllipse (area);
}

void strokeCircle (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
{
    const auto area = Disc { centre, radius }.area();
    const LocalClip clip (g, area.expanded (thickness));
    g.drawEllipse (area, thickness);
}
} // namespace

// The two number writers are built from fonts set up in the same list. Members are initialised in
// the order they are declared, so those fonts have to be declared before them.
PannerPainter::PannerPainter()
    : angleFont (font (10.5f, false)),
      levelFont (font (9.5f, false)),
      headerFont (font (9.0f, true)),
      legendFont (font (10.0f, true)),
      bubbleFont (font (11.0f, true)),
      nameFont (font (9.5f, true)),
      longNameFont (font (8.5f, true)),
      legendNumbers (legendFont, PannerGeometry::kLegendRowHeight),
      bubbleNumbers (bubbleFont, kBubbleHeight)
{
    // The bubble's columns are measured once for wide sample texts: the name, a pan with a sign,
    // three digits and a degree sign, and a level such as -12.5 dB. Its width therefore stays put
    // while the values change.
    const auto bubbleDigit = textWidth (bubbleFont, "0");
    bubbleName = textWidth (bubbleFont, "Lrs/Rrs");
    bubblePan = textWidth (bubbleFont, juce::String::charToString (kPlusMinusSign) + kDegreeSign) + 3.0f * bubbleDigit;
    bubbleDb = textWidth (bubbleFont, minus() + ". dB") + 3.0f * bubbleDigit;
}

void PannerPainter::paint (juce::Graphics& g, const PannerComponent& panner)
{
    // Later layers cover earlier ones, so the goniometer's dots lie under the arcs. The field also
    // has to come first because it lays out headerBox, from which paintSteeringView places its
    // text.
    paintField (g, panner);
    paintSteeringView (g, panner);
    drawGoniometer (g, panner);
    drawArcs (g, panner);
    paintOverlay (g, panner);
}

void PannerPainter::paintField (juce::Graphics& g, const PannerComponent& panner)
{
    if (panner.getWidth() != fieldWidth || panner.getHeight() != fieldHeight)
        rebuildField (panner.getWidth(), panner.getHeight());

    for (const auto& shape : underZone)
    {
        g.setColour (shape.colour);
        g.fillPath (shape.path);
    }

    // The zone's tint follows the drag, so its colour is chosen at paint time rather than stored
    // with the shapes. It goes between the two lists to cover the spokes and rings but not its own
    // dashed edge.
    g.setColour (juce::Colour (panner.isDraggingOffSource() ? 0x29e85d75 : 0x09ffffff));
    g.fillPath (centreZone);

    for (const auto& shape : overZone)
    {
        g.setColour (shape.colour);
        g.fillPath (shape.path);
    }

    drawLabels (g, angleLabels, angleFont, kDim);
    drawLabels (g, levelLabels, levelFont, kDimmer);
}

// Adds the view's shapes to `parts` without clearing it. Shapes at level zero are included with no
// alpha, so spectralViewAreas reports the same places whatever the levels are; paintSteeringView
// leaves them out.
void PannerPainter::spectralViewParts (const PannerComponent& panner, std::vector<ViewPart>& parts)
{
    const auto& view = panner.spectralView;
    const auto c = panner.geometry().getCentre();
    const auto sector = [c] (double fromAzimuth, double toAzimuth, float inner, float outer)
    {
        // Azimuths grow to the screen's left, the framework's angles clockwise.
        juce::Path path;
        // The hole is given as a share of the outer radius: the innermost band, 120 to 136, passes
        // about 0.88. Azimuths 30 to 24 become -30 to -24 degrees, left of the top.
        path.addPieSegment (Disc { c, outer }.area(), (float) -juce::degreesToRadians (fromAzimuth),
                            (float) -juce::degreesToRadians (toAzimuth), inner / outer);
        return path;
    };
    const auto shade = [] (juce::Colour colour, int level)
    {
        // The casts keep the division from being a whole-number one, which would give zero for
        // levels below the top. Half of kLevels gives an alpha of 0.3, the full count 0.6.
        return colour.withMultipliedAlpha (kViewMaxAlpha * (float) level / (float) SteeringView::kLevels);
    };

    // Cell 0 is hard left, where a hard-left source lands on the input's own stage: on L.
    const double edge = SpeakerPosition::of (Layout714, L).azimuth;
    // The cells share the span from `edge` to `-edge` evenly, left to right. If the edge were 30
    // and there were ten cells, each would take 6 degrees: cell 0 from 30 to 24, cell 9 from -24
    // to -30.
    const double cellSpan = 2.0 * edge / DirectionEnergy::kCells;
    // Bands stack outwards in steps of 16: 120 to 136, 136 to 152, 152 to 168, which stays inside
    // the rim at 180. The band also indexes kDirectShades, so kBands must not exceed the three
    // shades there.
    for (int band = 0; band < DirectionEnergy::kBands; ++band)
    {
        const float inner = kStageInnerRadius + kStageBandWidth * (float) band;
        for (int cell = 0; cell < DirectionEnergy::kCells; ++cell)
            parts.push_back (
                { sector (edge - cellSpan * cell, edge - cellSpan * (cell + 1), inner, inner + kStageBandWidth),
                  shade (kDirectShades[band], view.cellLevel (band, cell)) });
    }

    // The view's pairs follow L/R in the scene's order.
    const auto& sources = panner.getSources();
    const auto& pairs = panner.getPairs();
    // View pair j is scene pair j + 1, as the first scene pair is L/R. The second test ends the
    // loop early when the scene has fewer pairs than the view.
    for (int j = 0; j < DirectionEnergy::kPairs && j + 1 < (int) pairs.size(); ++j)
    {
        const auto& pair = pairs[(size_t) j + 1];
        const auto radius = arcRadius (panner, pair);
        if (!radius)
            continue;
        for (const int member : { pair.left, pair.right })
        {
            const double azimuth = sources[(size_t) member].azimuth;
            // A member at azimuth 90 is marked from 102 to 78, in a band 12 wide that has the
            // pair's arc along its middle.
            parts.push_back ({ sector (azimuth + kAmbienceHalfSpan, azimuth - kAmbienceHalfSpan,
                                       *radius - kAmbienceHalfWidth, *radius + kAmbienceHalfWidth),
                               shade (kAmbience, view.pairLevel (j)) });
        }
    }
}

juce::Rectangle<float> PannerPainter::directShareBox (juce::Rectangle<float> header) noexcept
{
    // Sits just over the legend's header: 17 up and 15 high, which leaves 2 between them.
    return { header.getX(), header.getY() - 17.0f, 152.0f, 15.0f };
}

void PannerPainter::spectralViewAreas (const PannerComponent& panner, std::vector<juce::Rectangle<float>>& areas) const
{
    std::vector<ViewPart> parts;
    spectralViewParts (panner, parts);
    for (const auto& part : parts)
        areas.push_back (part.path.getBounds());
    // Added even when there is no percentage to write, so that the place is also covered when the
    // text goes away. It is read from headerBox, so the field must be laid out first.
    areas.push_back (directShareBox (headerBox));
}

void PannerPainter::paintSteeringView (juce::Graphics& g, const PannerComponent& panner) const
{
    const auto& view = panner.spectralView;
    if (!view.anyShown())
        return;

    std::vector<ViewPart> parts;
    spectralViewParts (panner, parts);
    // The alpha test comes first because it costs nothing, while the clip test may save and
    // restore the graphics state.
    for (const auto& part : parts)
        if (part.colour.getAlpha() > 0 && reaches (g, part.path.getBounds()))
        {
            g.setColour (part.colour);
            g.fillPath (part.path);
        }

    // A negative percentage means there is no figure to write; zero is still written.
    if (const int percent = view.directPercent(); percent >= 0)
    {
        g.setColour (kDim);
        g.setFont (headerFont);
        g.drawText ("Direct " + juce::String (percent) + " %", directShareBox (headerBox),
                    juce::Justification::centredLeft, false);
    }
}

void PannerPainter::paintOverlay (juce::Graphics& g, const PannerComponent& panner)
{
    // The same test as in paintField, needed here because the overlay can be painted without the
    // field, and drawLegend reads the header's labels and box.
    if (panner.getWidth() != fieldWidth || panner.getHeight() != fieldHeight)
        rebuildField (panner.getWidth(), panner.getHeight());

    // Drawn from the back to the front: the focus line runs under the discs it leads to, and the
    // bubble covers whatever it overlaps.
    drawFocusLine (g, panner);
    drawOffDots (g, panner);
    drawSources (g, panner);
    drawLegend (g, panner);
    drawBubble (g, panner);
}

// Lays out everything that depends on the size alone. The lists are emptied first, or a resize
// would leave the old shapes under the new ones. The stored size is also how overlayFootprint
// tells whether the layout is current.
void PannerPainter::rebuildField (int width, int height)
{
    fieldWidth = width;
    fieldHeight = height;
    underZone.clear();
    overZone.clear();
    angleLabels.clear();
    levelLabels.clear();
    headerLabels.clear();

    const PannerGeometry geo (width, height);
    const auto c = geo.getCentre();
    const auto rim = PannerGeometry::kFieldRadius;

    for (int a = 0; a < 360; a += 30)
    {
        const auto rad = juce::degreesToRadians ((float) a);
        // Angles run clockwise from the top and y grows downwards, hence sine for x and minus
        // cosine for y: 90 gives (180, 0) from the centre, the right end of the field.
        const auto end = c + juce::Point<float> (rim * std::sin (rad), -rim * std::cos (rad));
        underZone.push_back ({ segment (c, end, 1.0f), juce::Colour (a % 90 == 0 ? 0x1affffff : 0x0fffffff) });
    }

    // Multiples of 6 get the brighter line, so -6 and -12 stand out against -3 and -9. The 0 dB
    // ring is left out here because the rim is drawn at that radius, over the centre zone.
    for (auto db : { -3, -6, -9, -12, -15, -18, -21, -24, -30, -36 })
        underZone.push_back (
            { ring (c, PannerGeometry::radiusForDb (db), 1.0f), juce::Colour (db % 6 == 0 ? 0x24ffffff : 0x0fffffff) });

    centreZone = circle (c, PannerGeometry::kCentreZoneRadius);
    overZone.push_back ({ dashed (centreZone, 1.0f, kDotDashes), juce::Colour (0x1fffffff) });
    overZone.push_back ({ ring (c, rim, 1.5f), kRim });
    // A short tick across the rim at the bottom, 5 to either side of it.
    overZone.push_back (
        { segment ({ c.x, c.y + rim - 5.0f }, { c.x, c.y + rim + 5.0f }, 1.0f), juce::Colour (0x38ffffff) });

    // Angles read negative on the screen's left, as the engine counts them.
    for (int a = -150; a <= 180; a += 30)
    {
        const auto onAxis = a == 0 || a == 180;
        const auto reach = onAxis ? 197.0f : 207.0f;
        const auto rad = juce::degreesToRadians ((float) a);
        const auto anchor = c + juce::Point<float> (reach * std::sin (rad), -reach * std::cos (rad));

        // The boxes open away from the field: on the right the text starts at the anchor, on the
        // left it ends there, and on the axis it is centred. The gap to the rim thus stays the
        // same however long the text is.
        if (a == 0)
            angleLabels.push_back (
                { "C", { anchor.x - 25.0f, anchor.y - 7.0f, 50.0f, 14.0f }, juce::Justification::centred });
        else if (a == 180)
            angleLabels.push_back ({ juce::String::charToString (kPlusMinusSign) + degrees (180),
                                     { anchor.x - 25.0f, anchor.y - 5.0f, 50.0f, 14.0f },
                                     juce::Justification::centred });
        else if (a > 0)
            angleLabels.push_back (
                { degrees (a), { anchor.x, anchor.y - 7.0f, 50.0f, 14.0f }, juce::Justification::centredLeft });
        else
            angleLabels.push_back ({ minus() + degrees (-a),
                                     { anchor.x - 50.0f, anchor.y - 7.0f, 50.0f, 14.0f },
                                     juce::Justification::centredRight });
    }

    for (auto db : { 0, -6, -12, -18, -24, -30 })
    {
        const auto r = PannerGeometry::radiusForDb (db);
        // The box's lower edge lies on the level's ring below the centre, and its left edge is 4
        // right of the vertical spoke, so neither line runs through the text.
        levelLabels.push_back ({ db == 0 ? juce::String ("0 dB") : minus() + juce::String (-db),
                                 { c.x + 4.0f, c.y + r - 12.0f, 40.0f, 12.0f },
                                 juce::Justification::centredLeft });
    }

    const auto top = geo.legendRowBounds (0).getY() - 16.0f;
    headerLabels.push_back ({ "Sources", { 23.0f, top, 60.0f, 15.0f }, juce::Justification::centredLeft });
    headerLabels.push_back ({ "Pan", { 62.0f, top, 40.0f, 15.0f }, juce::Justification::centredRight });
    headerLabels.push_back ({ "Level", { 107.0f, top, 46.0f, 15.0f }, juce::Justification::centredRight });
    headerBox = {};
    // Joining with an empty rectangle gives the other one, so the start value adds nothing. The
    // three boxes join to x from 23 to 153.
    for (const auto& label : headerLabels)
        headerBox = headerBox.getUnion (label.box);
}

void PannerPainter::drawLabels (juce::Graphics& g, const std::vector<Label>& labels, const juce::Font& f,
                                juce::Colour colour)
{
    g.setFont (f);
    g.setColour (colour);

    for (const auto& label : labels)
        g.drawText (label.text, label.box, label.justification, true);
}

float PannerPainter::discRadius (const PannerSource& s)
{
    return isHeight (s) ? kHeightDiscRadius : kFloorDiscRadius;
}

std::optional<Disc> PannerPainter::halo (const PannerComponent& panner, size_t index, float meter)
{
    const auto& s = panner.getSources()[index];

    // Written as a negated "greater than" so that a meter value that is not a number gives no halo
    // as well.
    if (!panner.showMeters || !(meter > kHaloThreshold) || isHidden (s) || isOff (s))
        return std::nullopt;

    // The halo starts 2 past the disc and grows by 14 at full level. A floor source at 0.5 gets 13
    // + 2 + 7 = 22; at 1 and above it stays at 29.
    return Disc { panner.sourcePosition (s), discRadius (s) + 2.0f + 14.0f * std::min (meter, 1.0f) };
}

void PannerPainter::drawGoniometer (juce::Graphics& g, const PannerComponent& panner) const
{
    const auto& goniometer = panner.goniometer;
    const auto centre = panner.geometry().getCentre();

    for (size_t k = 0; k < Goniometer::kSize; ++k)
    {
        if (const auto dot = goniometer.dot (k, centre); dot && reaches (g, dot->area()))
        {
            g.setColour (goniometer.colour (k));
            fillCircle (g, dot->centre, dot->radius);
        }
    }
}

// The left member stands for the pair: its level sets the radius and its being off hides the arc.
// A radius under 1 gives no arc either. The ambience marks use this too, so they vanish along with
// the arc.
std::optional<float> PannerPainter::arcRadius (const PannerComponent& panner, const SourcePair& pair)
{
    const auto& left = panner.getSources()[(size_t) pair.left];
    const auto r = PannerGeometry::radiusForDb (left.gainDb);
    return isOff (left) || r < 1.0f ? std::nullopt : std::optional<float> (r);
}

// Returns the arcs to draw now, in a list that the next call refills, so the reference must not be
// held across calls. Outlines are kept per pair in arcOutlines, where the index is the pair's
// index; pairs without a radius are missing from the returned list, so its positions are not pair
// indices.
const std::vector<PannerPainter::Arc>& PannerPainter::arcs (const PannerComponent& panner, float pixelScale)
{
    const auto& sources = panner.getSources();
    const auto& pairs = panner.getPairs();
    const auto& hover = panner.getHoverLegend();
    const auto c = panner.geometry().getCentre();
    arcOutlines.resize (pairs.size());
    shownArcs.clear();

    for (size_t k = 0; k < pairs.size(); ++k)
    {
        const auto radius = arcRadius (panner, pairs[k]);

        if (!radius)
            continue;

        const auto r = *radius;
        const auto& left = sources[(size_t) pairs[k].left];
        // The arc spans this angle to both sides of the top, so the sign of the reading does not
        // matter: 30 gives an arc from -30 to 30 degrees, 110 one of 220 degrees.
        const auto a = std::abs ((float) juce::degreesToRadians (panner.angleReading (left)));
        auto& arc = arcOutlines[k];
        // Stroking is the costly part and is redone when the shape or the pixel scale changes. The
        // colour is not compared, so hovering over the legend dims an arc without building it
        // again.
        if (arc.centre != c || arc.radius != r || arc.angle != a || arc.scale != pixelScale)
        {
            juce::Path centreLine;
            centreLine.addCentredArc (c.x, c.y, r, r, 0.0f, -a, a, true);
            arc = { c, r, a, pixelScale, {} };

            // Floor pairs are solid and height pairs dashed, told apart by index alone, so the
            // height pairs have to follow the floor ones in the scene's order.
            if ((int) k < kFirstHeightPair)
                juce::PathStrokeType (kArcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                    .createStrokedPath (arc.outline, centreLine, {}, pixelScale);
            else
                arc.outline = dashed (centreLine, kArcThickness, kHeightArcDashes);
        }

        // An arc fades when some other group is hovered; with no hover all of them keep the
        // stronger alpha.
        const auto dimmed = hover.isNotEmpty() && hover != pairs[k].name;
        shownArcs.push_back ({ (int) k, c, r, a, left.colour.withAlpha ((juce::uint8) (dimmed ? 0x59 : 0xde)) });
    }

    return shownArcs;
}

// A quick test against the whole circle, not the arc's angles, so it can say yes where no line is
// drawn. For an arc of radius 100 and a dot of radius 2 the reach is 0.9 + 2 + 4 = 6.9, so centres
// from 93.1 up to 106.9 pass.
bool PannerPainter::Arc::mayTouch (const Disc& disc) const noexcept
{
    const auto reach = 0.5f * kArcThickness + disc.radius + (float) kOverhang;
    // Without the floor at zero, a negative inner radius would turn positive when squared and
    // reject dots close to the centre.
    const auto inner = std::max (0.0f, radius - reach), outer = radius + reach;
    const auto distanceSquared = disc.centre.getDistanceSquaredFrom (centre);
    return distanceSquared >= inner * inner && distanceSquared < outer * outer;
}

void PannerPainter::drawArcs (juce::Graphics& g, const PannerComponent& panner)
{
    for (const auto& arc : arcs (panner, g.getInternalContext().getPhysicalPixelScaleFactor()))
        if (reaches (g, Disc { arc.centre, arc.radius }.area()))
        {
            g.setColour (arc.colour);
            g.fillPath (outline (arc));
        }
}

std::optional<juce::Line<float>> PannerPainter::focusLine (const PannerComponent& panner)
{
    const auto focus = panner.getFocusIndex();

    // The sign is tested before the index is used, as a negative focus means no source. An off
    // source gets no line.
    if (focus < 0 || isOff (panner.getSources()[(size_t) focus]))
        return std::nullopt;

    const auto geo = panner.geometry();
    return juce::Line<float> (geo.getCentre(), panner.sourcePosition (panner.getSources()[(size_t) focus]));
}

void PannerPainter::drawFocusLine (juce::Graphics& g, const PannerComponent& panner) const
{
    const auto focus = focusLine (panner);

    if (!focus)
        return;

    juce::Path line;
    line.startNewSubPath (focus->getStart());
    line.lineTo (focus->getEnd());

    // The index is valid here because focusLine gave a line. The cast picks the byte form of
    // withAlpha, where 0x59 is 89 of 255.
    g.setColour (panner.getSources()[(size_t) panner.getFocusIndex()].colour.withAlpha ((juce::uint8) 0x59));
    g.fillPath (dashed (line, 1.0f, kDotDashes));
}

void PannerPainter::drawOffDots (juce::Graphics& g, const PannerComponent& panner) const
{
    const auto& sources = panner.getSources();
    const auto& hover = panner.getHoverLegend();
    const auto focus = panner.getFocusIndex();
    const auto geo = panner.geometry();

    // Counted ahead of the drawing because the place of a dot on the ring depends on how many
    // share it.
    const auto count = (int) std::count_if (sources.begin(), sources.end(), isOffDot);
    int place = 0;

    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (!isOffDot (sources[i]))
            continue;

        // The place moves on before the clip test, so dots outside the repaint still take theirs
        // and the others do not shift.
        const auto p = geo.offRingPosition (place++, count);
        if (!reaches (g, Disc { p, kOffDotRadius }.area()))
            continue;

        const auto group = panner.groupName ((int) i);
        const auto lit = group == hover || group == panner.keyboardGroup() || (int) i == focus;
        g.setColour (sources[i].colour.withAlpha ((juce::uint8) (lit ? 0xf2 : 0x73)));
        fillCircle (g, p, kOffDotRadius);
    }
}

void PannerPainter::drawSources (juce::Graphics& g, const PannerComponent& panner) const
{
    // Centred at 10.8 and 2.4 thick, the ring ends at 12, flush with the height disc under it.
    constexpr float kHeightRingRadius = 10.8f;
    constexpr float kHeightRingThickness = 2.4f;

    const auto& sources = panner.getSources();
    const auto& hover = panner.getHoverLegend();
    const auto focus = panner.getFocusIndex();
    // The focus can be negative here, so groupName has to accept an index that stands for no
    // source.
    const auto focusName = panner.groupName (focus);

    // Height sources go on top, so the floor ones never hide them.
    for (const auto heightPass : { false, true })
    {
        for (size_t i = 0; i < sources.size(); ++i)
        {
            const auto& s = sources[i];

            if (isHidden (s) || isOff (s) || isHeight (s) != heightPass)
                continue;

            // Safe to dereference: sourceExtent is empty just for hidden and off sources, and
            // those were skipped above.
            if (!reaches (g, *sourceExtent (panner, i)))
                continue;

            const auto p = panner.sourcePosition (s);
            const auto radius = discRadius (s);
            const auto haloDisc = halo (panner, i, panner.haloLevel (i));

            const auto group = panner.groupName ((int) i);
            // While a group is hovered the others fade, except the group of the focused source.
            const auto dim = hover.isNotEmpty() && hover != group && focusName != group ? kHoverDimming : 1.0f;

            if (haloDisc)
            {
                const auto m = std::min (panner.haloLevel (i), 1.0f);
                // The halo gets stronger with the level as well as larger: alpha 0.24 at half
                // level, 0.36 at full, times the dimming.
                g.setColour (s.colour.withAlpha ((0.12f + 0.24f * m) * dim));
                fillCircle (g, p, haloDisc->radius);
            }

            if (heightPass)
            {
                // The card's colour goes in first to cover the halo and lines behind the disc, so
                // that the name stands on a plain ground inside the ring.
                g.setColour (kCard.withAlpha (dim));
                fillCircle (g, p, radius);
                g.setColour (s.colour.withAlpha (dim));
                strokeCircle (g, p, kHeightRingRadius, kHeightRingThickness);
            }
            else
            {
                g.setColour (s.colour.withAlpha (dim));
                fillCircle (g, p, radius);
            }

            if ((int) i == focus)
            {
                g.setColour (juce::Colours::white);
                strokeCircle (g, p, radius + 3.0f, 1.5f);
            }

            if (const auto keyRing = keyboardRing (panner, i))
            {
                g.setColour (Theme::focus);
                strokeCircle (g, keyRing->centre, keyRing->radius, kKeyboardRingThickness);
            }

            g.setColour ((heightPass ? s.colour : kInk).withAlpha (dim));
            // Names of more than two characters take the smaller font, as the box is 32 wide for
            // both.
            g.setFont (s.name.length() <= 2 ? nameFont : longNameFont);
            g.drawText (s.name, nameBox (p), juce::Justification::centred, false);
        }
    }
}

void PannerPainter::drawLegend (juce::Graphics& g, const PannerComponent& panner) const
{
    constexpr float kCorner = 5.0f;
    constexpr float kSwatchRadius = 3.0f;

    const auto rows = panner.legendRows();
    if (!reaches (g, legendExtent (headerBox, rows)))
        return;

    drawLabels (g, headerLabels, headerFont, kDim);

    const auto& sources = panner.getSources();
    const auto& hover = panner.getHoverLegend();
    const auto focusName = panner.groupName (panner.getFocusIndex());

    for (const auto& row : rows)
    {
        const auto members = panner.groupMembers (row.name);

        // Skipped before front() is called, which an empty list does not allow. From here the
        // first member speaks for the group: its level, pan and off state fill the row.
        if (members.empty())
            continue;

        const auto& s = sources[(size_t) members.front()];
        const auto& b = row.bounds;

        if (row.name == focusName || row.name == hover)
        {
            g.setColour (kFaintLine);
            g.fillRoundedRectangle (b, kCorner);
            g.setColour (kFaintEdge);
            // Moved in by half a pixel so that the line, 1 thick, stays inside the row; the limits
            // keep a tiny row from getting a negative size.
            g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, std::max (b.getWidth() - 1.0f, 0.0f),
                                    std::max (b.getHeight() - 1.0f, 0.0f), kCorner, 1.0f);
        }

        // An off group has no disc to ring, so the keyboard's ring goes round its row.
        if (isOff (s) && row.name == panner.keyboardGroup())
        {
            g.setColour (Theme::focus);
            g.drawRoundedRectangle (b.reduced (0.5f * kKeyboardRingThickness), kCorner, kKeyboardRingThickness);
        }

        const juce::Point<float> swatch (b.getX() + 9.0f, b.getCentreY());
        g.setColour (row.colour);

        if (isOff (s))
            strokeCircle (g, swatch, kSwatchRadius, 1.2f);
        else
            fillCircle (g, swatch, kSwatchRadius);

        g.setColour (isOff (s) ? kOffTxt : kText);
        g.setFont (legendFont);
        g.drawText (row.name, juce::Rectangle<float> (b.getX() + 17.0f, b.getY(), 44.0f, b.getHeight()),
                    juce::Justification::centredLeft, true);
        legendNumbers.drawMono (g, fmtPan (panner.angleReading (s), s.pairIndex >= 0), b.getX() + 96.0f, b.getY());
        legendNumbers.drawMono (g, fmtDb (s.gainDb), b.getX() + 147.0f, b.getY());
    }
}

// Has to cover all that drawSources paints for the source, since that skips a source whose extent
// misses the repaint. Without a halo, 4 past the disc takes in the focus ring, which ends at 3.75.
// The name's box is joined last because its half width of 16 exceeds the disc's 13.
std::optional<juce::Rectangle<float>> PannerPainter::sourceExtent (const PannerComponent& panner, size_t index)
{
    const auto& s = panner.getSources()[index];

    if (isHidden (s) || isOff (s))
        return std::nullopt;

    const auto p = panner.sourcePosition (s);
    const auto haloDisc = halo (panner, index, panner.haloLevel (index));
    auto extent = haloDisc ? haloDisc->area() : Disc { p, discRadius (s) + 4.0f }.area();
    if (const auto keyRing = keyboardRing (panner, index))
        extent = extent.getUnion (keyRing->area().expanded (kKeyboardRingThickness));
    return extent.getUnion (nameBox (p));
}

std::optional<Disc> PannerPainter::keyboardRing (const PannerComponent& panner, size_t index)
{
    const auto& s = panner.getSources()[index];
    if (isHidden (s) || isOff (s) || panner.groupName ((int) index) != panner.keyboardGroup())
        return std::nullopt;

    // A floor source gets a ring of radius 19.5, a height source 18.5. Off sources have none;
    // drawLegend rings their row instead.
    return Disc { panner.sourcePosition (s), discRadius (s) + kKeyboardRingGap };
}

// Adds the horizontal span of each box that meets the strip from `top` to `bottom`. Touching edges
// do not count: for a strip of 10 to 20, a box starting at 20 is left out and one starting at 19
// is in. The spans may overlap and are in no order.
void PannerPainter::OverlayFootprint::extents (float top, float bottom, std::vector<juce::Range<float>>& ranges) const
{
    for (const auto& box : boxes)
        if (box.getY() < bottom && box.getBottom() > top)
            ranges.push_back ({ box.getX(), box.getRight() });
}

// Lists the boxes that paintOverlay can draw in, so whatever is added to the overlay needs a box
// here. Being const it cannot lay out the field, and answers with the whole panner until a paint
// at the new size has done so.
void PannerPainter::overlayFootprint (const PannerComponent& panner, OverlayFootprint& footprint) const
{
    footprint.boxes.clear();

    if (panner.getWidth() != fieldWidth || panner.getHeight() != fieldHeight)
    {
        footprint.boxes.push_back (panner.getLocalBounds().toFloat()); // not laid out yet: anywhere
        return;
    }

    const auto add = [&] (juce::Rectangle<float> area)
    {
        footprint.boxes.push_back (area.expanded ((float) kOverhang));
    };

    const auto& sources = panner.getSources();
    const auto c = panner.geometry().getCentre();

    // A level or upright line gives a box with no height or width; the margin in add makes it 8
    // across.
    if (const auto focus = focusLine (panner))
        add ({ focus->getStart(), focus->getEnd() });

    // One box serves for all the off dots: ring radius 9 plus dot radius 3 is 12 about the centre.
    if (std::any_of (sources.begin(), sources.end(), isOffDot))
        add (Disc { c, PannerGeometry::kOffRingRadius + kOffDotRadius }.area());

    for (size_t i = 0; i < sources.size(); ++i)
        if (const auto extent = sourceExtent (panner, i))
            add (*extent);

    add (legendExtent (headerBox, panner.legendRows()));

    if (const auto box = bubbleBox (panner))
        add (*box);
}

std::optional<juce::Rectangle<float>> PannerPainter::bubbleBox (const PannerComponent& panner) const
{
    constexpr float kGap = 6.0f; // between the source's disc and the bubble
    constexpr float kTopLimit = 44.0f; // a bubble above this goes under the source instead

    const auto focus = panner.getFocusIndex();

    if (focus < 0)
        return std::nullopt;

    const auto& s = panner.getSources()[(size_t) focus];
    // An off source is drawn on the small ring, not at its azimuth and level, so the bubble
    // follows the dot there.
    const auto p = isOff (s) ? panner.offDotPos (focus) : panner.sourcePosition (s);
    // Three columns with 8 of padding before, between and after them, 32 in all. drawBubble walks
    // the same sum, so a change here has to be made there too.
    const auto width = std::ceil (bubbleName + kBubblePadding + kBubblePadding + bubblePan + kBubblePadding + bubbleDb +
                                  kBubblePadding);

    auto x = p.x - width / 2.0f;
    auto y = p.y - kFloorDiscRadius - kGap - kBubbleHeight;

    // The bubble's top is 39 above the source, so it flips for sources higher than y = 83: at 80
    // the top would be 41, and it goes to 99 instead. The floor radius is used for height sources
    // too.
    if (y < kTopLimit)
        y = p.y + kFloorDiscRadius + kGap;

    // Keeps 6 clear at both sides. In a panner 400 wide, a bubble of 140 starts between 6 and 254.
    x = x < kEdgeMargin ? kEdgeMargin : std::min (x, (float) panner.getWidth() - width - kEdgeMargin);
    return juce::Rectangle<float> (x, y, width, kBubbleHeight);
}

void PannerPainter::drawBubble (juce::Graphics& g, const PannerComponent& panner) const
{
    const auto box = bubbleBox (panner);

    if (!box)
        return;

    const auto focus = panner.getFocusIndex();
    // A box exists just when the focus is not negative, so the index needs no test of its own.
    const auto& s = panner.getSources()[(size_t) focus];
    const auto x = box->getX(), y = box->getY(), width = box->getWidth();

    g.setColour (kBubble);
    g.fillRoundedRectangle (x, y, width, kBubbleHeight, kBubbleHeight / 2.0f);
    g.setColour (kFaintEdge);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, std::max (width - 1.0f, 0.0f), kBubbleHeight - 1.0f,
                            kBubbleHeight / 2.0f - 0.5f, 1.0f);

    g.setColour (s.colour);
    g.setFont (bubbleFont);
    g.drawText (panner.groupName (focus),
                juce::Rectangle<float> (x + kBubblePadding, y, bubbleName + 4.0f, kBubbleHeight),
                juce::Justification::centredLeft, false);

    g.setColour (kText);
    // The x passed is the right end of the pan column; the level's is 8 inside the bubble's right
    // edge.
    bubbleNumbers.drawMono (g, fmtPan (panner.angleReading (s), s.pairIndex >= 0),
                            x + kBubblePadding + bubbleName + kBubblePadding + bubblePan, y);
    bubbleNumbers.drawMono (g, fmtDb (s.gainDb), x + width - kBubblePadding, y);
}
} // namespace orvane
