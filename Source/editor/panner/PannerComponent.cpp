// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerComponent.h"

#include "PannerColours.h"
#include "PannerSourceHandle.h"

#include "processor/SpeakerPositions.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane
{

using namespace orvane::panner;

namespace
{
constexpr double kRestoreDb = -12.0; // level of a group switched on that was never switched off here

// The legend's rows, which are also the groups the keyboard and screen readers reach.
const char* const kGroupNames[] = { "L/R", "C", "Ls/Rs", "Lrs/Rrs", "Ltf/Rtf", "Ltb/Rtb" };
} // namespace

// The initialisers run in the order the header declares the members, so sources is already filled
// when shownMeters takes its size. Both are indexed by source, and haloLevel and tick rely on
// their sizes matching.
PannerComponent::PannerComponent()
    : sources (initialSources()), pairs (initialPairs()), shownMeters (sources.size(), 0.0f)
{
    // A click belongs to the sources under the mouse; the keyboard focus stays where it was.
    setMouseClickGrabsKeyboardFocus (false);

    // Handles are created in legend order but get no bounds here; the first resized or a later
    // placeHandles gives them their place.
    for (const auto* name : kGroupNames)
        addAndMakeVisible (*handles.emplace_back (std::make_unique<PannerSourceHandle> (*this, name)));
}

// Defaulted here and not in the header, because destroying the unique_ptrs needs the complete
// PannerSourceHandle, which the header only forward-declares.
PannerComponent::~PannerComponent() = default;

//==============================================================================
void PannerComponent::setCorrelation (const juce::String& pairName, float c)
{
    for (const auto& pair : pairs)
    {
        if (pair.name != pairName)
            continue;

        // A negative index marks a side the pair does not have; without this check it would be
        // cast to a huge vector index.
        if (pair.left < 0 || pair.right < 0)
            return;

        // Linear from minAngle at c = 1 to maxAngle at c = 0. For a range of 0 to 180 degrees, c =
        // 0.25 gives 0 + 0.75 * 180 = 135, so the left source goes to 135 and the right one to
        // -135.
        const auto a = pair.minAngle + (1.0 - (double) c) * (pair.maxAngle - pair.minAngle);
        sources[(size_t) pair.left].azimuth = a;
        sources[(size_t) pair.right].azimuth = -a;
        // Only flagged, since parameter updates can arrive for several pairs in a row; the next
        // tick places the handles once for the lot. placePair, which serves user moves, places
        // them at once.
        handlesStale = true;
        repaint();
        return;
    }
}

void PannerComponent::setWeight (const juce::String& groupName, float w)
{
    constexpr double kLowestDb = -90.0;
    const juce::ScopedValueSetter<bool> external (applyingExternal, true);
    const auto db = juce::jlimit (kLowestDb, kMaxLevelDb, orvane::level::dbOfWeight ((double) w));

    // The gains are written directly and not through setGroupDb, which would report the level back
    // through onWeightChanged to whoever has just set it.
    for (auto i : groupMembers (groupName))
        sources[(size_t) i].gainDb = db;

    handlesStale = true;
    repaint();
}

void PannerComponent::setSourceLevel (const juce::String& sourceName, float level)
{
    // Peaks from -48 dBFS to 0 dBFS fill the halo; it rises fast and falls slowly.
    constexpr float kFloorDbfs = -48.0f;
    // Both are shares of the remaining distance covered per call, so the speed of the halo depends
    // on how often the window feeds levels. From 0 towards 1 the meter goes 0.7, 0.91; from 1
    // towards silence it goes 0.88, 0.77.
    constexpr float kRise = 0.7f;
    constexpr float kFall = 0.12f;

    for (auto& s : sources)
    {
        if (s.name != sourceName)
            continue;

        // Written so that a NaN level reads as silence instead of sticking in the meter.
        const auto target =
            level > 0.0f
                ? juce::jlimit (0.0f, 1.0f, (std::max (20.0f * std::log10 (level), -100.0f) - kFloorDbfs) / -kFloorDbfs)
                : 0.0f;
        // A level of 0.1 is -20 dBFS, so its target is (-20 + 48) / 48 = 0.58. The result stays
        // out of sight in meter until a halo step in tick copies it to shownMeters.
        s.meter += (target - s.meter) * (target > s.meter ? kRise : kFall);
        return;
    }
}

// Neither clamps the level nor checks that it changed, so callers do that first where it matters.
// It does not repaint either; the callers in this class do so once their other changes are made.
void PannerComponent::setGroupDb (const juce::String& name, double db)
{
    const auto members = groupMembers (name);

    if (members.empty())
        return;

    for (auto i : members)
        sources[(size_t) i].gainDb = db;

    // Placed before the callback runs, so that a listener finds the handles where the new level
    // puts them. The group is reported once, however many members it has.
    placeHandles();
    if (!applyingExternal && onWeightChanged)
        onWeightChanged (groupName (members.front()), weightForDb (db));
}

void PannerComponent::setStageWidthReading (bool on)
{
    if (on == stageWidthReading)
        return;
    stageWidthReading = on;
    repaint();
}

namespace
{
// The L/R pair's default angle is the input's own stage, where a hard-left source stays on L;
// below it the source lands that share of the way from C to L, above it still on L.
constexpr double kInputStage = 90.0;

double frontEdge() { return SpeakerPosition::of (Layout714, L).azimuth; }

/** The pair's angle for a drag to `mouseAngle` in the stage-width reading, the inverse of the
    reading up to L; past L the rest of the half circle spreads over the wider stages. */
double stageAngleForDrag (double mouseAngle)
{
    const double edge = frontEdge();
    if (mouseAngle <= edge)
        return kInputStage * mouseAngle / edge;
    // Both branches give 90 at the edge, so a drag across L does not jump. With an edge of 30
    // degrees, a mouse at 15 gives 45, and a mouse at 105 gives 90 + 90 * 75 / 150 = 135.
    return kInputStage + (180.0 - kInputStage) * (mouseAngle - edge) / (180.0 - edge);
}
} // namespace

bool PannerComponent::readsStageWidth (const juce::String& pairName) const noexcept
{
    return stageWidthReading && pairName == "L/R";
}

bool PannerComponent::readsStageWidth (const PannerSource& s) const
{
    return s.pairIndex >= 0 && readsStageWidth (pairs[(size_t) s.pairIndex].name);
}

double PannerComponent::angleReading (const PannerSource& s) const
{
    if (!readsStageWidth (s))
        return s.azimuth;

    // With L at 30 degrees, an azimuth of 45 reads 15 and anything from 90 up reads 30. So past L
    // the handle stays put on the field while the azimuth goes on growing to the rear.
    const double share = std::min (1.0, std::abs (s.azimuth) / kInputStage);
    // The share was taken from the absolute angle; copysign puts the right source, whose azimuth
    // is negative, back on its own side.
    return std::copysign (frontEdge() * share, s.azimuth);
}

juce::Point<float> PannerComponent::sourcePosition (const PannerSource& s) const noexcept
{
    return geometry().positionOf (angleReading (s), PannerGeometry::radiusForDb (s.gainDb));
}

// The left source speaks for the pair, since setCorrelation and placePair give the right one the
// same angle negated. A name that is not a complete pair, such as the centre, gives 0.
double PannerComponent::pairAngle (const juce::String& pairName) const
{
    const auto* pair = findPair (pairName);
    return pair != nullptr ? std::abs (sources[(size_t) pair->left].azimuth) : 0.0;
}

double PannerComponent::pairReading (const juce::String& pairName) const
{
    const auto* pair = findPair (pairName);
    return pair != nullptr ? std::abs (angleReading (sources[(size_t) pair->left])) : 0.0;
}

double PannerComponent::groupDb (const juce::String& name) const
{
    // The first member stands for the group, because levels are set on all members together. An
    // unknown name reads as off.
    const auto members = groupMembers (name);
    return members.empty() ? kOffDb : sources[(size_t) members.front()].gainDb;
}

void PannerComponent::moveAngle (const juce::String& pairName, double degrees)
{
    const auto* pair = findPair (pairName);
    if (pair == nullptr || !std::isfinite (degrees))
        return;

    // Rounded to whole degrees before the comparison below, so a move that ends on the present
    // degree reports nothing.
    const auto azimuth = (double) juce::roundToInt (juce::jlimit (pair->minAngle, pair->maxAngle, degrees));
    if (azimuth != pairAngle (pairName))
        placePair (*pair, azimuth);
}

void PannerComponent::moveLevel (const juce::String& name, double db)
{
    if (groupMembers (name).empty() || !std::isfinite (db))
        return;

    // Levels are kept to tenths of a dB: -6.26 becomes -62.6, rounds to -63 and ends as -6.3.
    // Comparing after the rounding stops a tiny change from being reported.
    const auto level = juce::jlimit (kOffDb, kMaxLevelDb, std::round (db * 10.0) / 10.0);
    if (level == groupDb (name))
        return;

    setGroupDb (name, level);
    repaint();
}

void PannerComponent::nudgeLevel (const juce::String& name, double stepDb)
{
    const auto current = groupDb (name);
    auto target = current + stepDb;

    // From off, a step up lands on kMinLevelDb whatever its size, and a step down changes nothing.
    // A step down that would pass below the minimum stops on it first: from 0.5 dB above, a 1 dB
    // step gives the minimum, and the next one switches the group off.
    if (current <= kOffThresholdDb)
        target = stepDb > 0.0 ? kMinLevelDb : current;
    else if (stepDb < 0.0 && target < kMinLevelDb)
        target = current > kMinLevelDb ? kMinLevelDb : kOffDb;

    moveLevel (name, target);
}

juce::String PannerComponent::keyboardGroup() const
{
    for (const auto& handle : handles)
        if (handle->hasKeyboardFocus (false))
            return handle->pairName;
    return {};
}

// Returns a pair only if both of its sides exist, so callers may index sources with left and right
// unchecked. The pointer leads into pairs.
const SourcePair* PannerComponent::findPair (const juce::String& name) const
{
    for (const auto& pair : pairs)
        if (pair.name == name && pair.left >= 0 && pair.right >= 0)
            return &pair;
    return nullptr;
}

void PannerComponent::placeHandles()
{
    handlesStale = false;
    // A handle covers its sources, so that a screen reader outlines them.
    constexpr float kReach = 16.0f;

    // Every handle is placed even if one group changed, because switching one source off or on
    // changes the number of dots on the centre ring and so moves the dots of other groups.
    for (const auto& handle : handles)
    {
        juce::Rectangle<float> area;
        for (auto i : groupMembers (handle->pairName))
        {
            const auto& s = sources[(size_t) i];
            const auto p = isOff (s) ? offDotPos (i) : sourcePosition (s);
            const auto disc = Disc { p, kReach }.area();
            area = area.isEmpty() ? disc : area.getUnion (disc);
        }
        handle->setBounds (area.getSmallestIntegerContainer());
    }
}

//==============================================================================
std::vector<int> PannerComponent::groupMembers (const juce::String& name) const
{
    // Pairs are searched before single sources, and the left member comes first, so front() is the
    // left source when there is one. Callers read the group's level and colour from that member.
    for (const auto& pair : pairs)
    {
        if (pair.name != name)
            continue;

        std::vector<int> members;

        for (auto i : { pair.left, pair.right })
            if (i >= 0)
                members.push_back (i);

        return members;
    }

    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].name == name)
            return { (int) i };

    return {};
}

// The way back from a source to its group: a paired source gives the pair's name, a lone one its
// own name. An index out of range, such as the -1 of a missed hit, gives an empty name.
juce::String PannerComponent::groupName (int index) const
{
    if (!juce::isPositiveAndBelow (index, (int) sources.size()))
        return {};

    const auto& s = sources[(size_t) index];
    return s.pairIndex >= 0 ? pairs[(size_t) s.pairIndex].name : s.name;
}

int PannerComponent::hitSource (juce::Point<float> p) const
{
    // Height sources are drawn smaller and often sit under floor ones, so they get a little extra reach.
    constexpr double kHitRadiusSquared = 17.0 * 17.0;
    // In squared pixels, taken off the score: a height source 5 pixels away scores 25 - 20 = 5 and
    // beats a floor source 3 pixels away, which scores 9. Its reach grows from 17 to about 17.6
    // pixels.
    constexpr double kHeightBonus = 20.0;

    const auto geo = geometry();
    auto best = kHitRadiusSquared;
    auto hit = -1;

    for (size_t i = 0; i < sources.size(); ++i)
    {
        const auto& s = sources[i];

        if (isHidden (s) || isOff (s))
            continue;

        const auto score = (double) sourcePosition (s).getDistanceSquaredFrom (p) - (isHeight (s) ? kHeightBonus : 0.0);

        if (score < best)
        {
            best = score;
            hit = (int) i;
        }
    }

    // Sources that are on win even inside the centre zone; the off ones are tried only when none
    // of those was within reach.
    if (hit >= 0 || !geo.isInCentreZone (p))
        return hit;

    // Off sources are gathered on a tiny ring, so the whole centre zone picks the nearest of them.
    auto nearest = std::numeric_limits<float>::max();

    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (isHidden (sources[i]) || !isOff (sources[i]))
            continue;

        const auto distance = offDotPos ((int) i).getDistanceSquaredFrom (p);

        if (distance < nearest)
        {
            nearest = distance;
            hit = (int) i;
        }
    }

    return hit;
}

juce::Point<float> PannerComponent::offDotPos (int index) const
{
    // The place is the source's rank among the visible off sources. With sources 2, 5 and 7 off,
    // index 5 gets place 1 of 3. For a source that is on, place stays 0, so callers check isOff
    // first.
    int place = 0, count = 0;

    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (isHidden (sources[i]) || !isOff (sources[i]))
            continue;

        if ((int) i == index)
            place = count;

        ++count;
    }

    return geometry().offRingPosition (place, count);
}

std::vector<PannerComponent::LegendRow> PannerComponent::legendRows() const
{
    const auto geo = geometry();
    std::vector<LegendRow> rows;
    rows.reserve (std::size (kGroupNames));

    for (int i = 0; i < (int) std::size (kGroupNames); ++i)
    {
        const auto members = groupMembers (kGroupNames[i]);
        const auto colour = members.empty() ? kDim : sources[(size_t) members.front()].colour;
        rows.push_back ({ kGroupNames[i], colour, geo.legendRowBounds (i) });
    }

    return rows;
}

juce::String PannerComponent::legendRowAt (juce::Point<float> p) const
{
    for (const auto& row : legendRows())
        if (row.bounds.contains (p))
            return row.name;

    return {};
}

//==============================================================================
void PannerComponent::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = hitSource (e.position);
    const auto row = legendRowAt (e.position);

    // The mouse sends many moves; only a change of target is worth a new cursor and a full
    // repaint.
    if (hit == hoverIndex && row == hoverLegend)
        return;

    hoverIndex = hit;
    hoverLegend = row;
    setMouseCursor (hit >= 0 || row.isNotEmpty() ? juce::MouseCursor::PointingHandCursor
                                                 : juce::MouseCursor::NormalCursor);
    repaint();
}

void PannerComponent::mouseExit (const juce::MouseEvent&)
{
    hoverIndex = -1;
    hoverLegend = {};
    repaint();
}

void PannerComponent::mouseDown (const juce::MouseEvent& e)
{
    // A legend row takes the press before any source under it. dragIndex is then left alone, so
    // toggling a group starts no drag.
    const auto row = legendRowAt (e.position);

    if (row.isNotEmpty())
        toggleGroup (row);
    else
        dragIndex = hitSource (e.position);

    if (dragIndex >= 0 && onDragStart)
        onDragStart();

    repaint();
}

void PannerComponent::toggleGroup (const juce::String& name)
{
    const auto members = groupMembers (name);

    if (members.empty())
        return;

    // A reference into sources, so its level must be saved before setGroupDb overwrites it with
    // kOffDb.
    const auto& first = sources[(size_t) members.front()];

    if (!isOff (first))
    {
        savedGroupDb[name] = first.gainDb;
        setGroupDb (name, kOffDb);
        return;
    }

    const auto saved = savedGroupDb.find (name);
    setGroupDb (name, saved != savedGroupDb.end() ? saved->second : kRestoreDb);
}

void PannerComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragIndex < 0)
        return;

    const auto& s = sources[(size_t) dragIndex];
    const auto offset = e.position - geometry().getCentre();

    // Alt holds the level and shift holds the angle, so each can be dragged alone; command makes
    // the level steps finer. A source without a pair has no angle to drag.
    if (!e.mods.isAltDown())
        dragLevel (groupName (dragIndex), offset, e.mods.isCommandDown());

    if (s.pairIndex >= 0 && !e.mods.isShiftDown())
        dragAngle (pairs[(size_t) s.pairIndex], offset);

    repaint();
}

void PannerComponent::dragLevel (const juce::String& group, juce::Point<float> offset, bool fine)
{
    // A movement smaller than this many steps keeps the level, so a drag along
    // the angle alone does not nudge it.
    constexpr double kDeadBandSteps = 0.8;
    constexpr double kSnapDb = 3.0;
    constexpr double kSnapReachDb = 0.5;

    const auto& s = sources[(size_t) dragIndex];
    const auto fraction =
        std::min (std::hypot ((double) offset.x, (double) offset.y) / PannerGeometry::kFieldRadius, 1.0);
    auto newDb = s.gainDb;

    if (fraction < PannerGeometry::kCentreZoneFraction)
    {
        // Saved only on the way in: further movement inside the centre zone finds the source off
        // and must not replace the remembered level, which the legend restores.
        if (!isOff (s))
            savedGroupDb[group] = s.gainDb;

        newDb = kOffDb;
    }
    else
    {
        const auto target = PannerGeometry::dbForRadiusFraction (fraction);
        const auto step = fine ? 0.1 : 0.5;

        // The band is 0.4 dB for coarse steps and 0.08 dB for fine ones. At -7 dB a target of -7.3
        // changes nothing. A source that is off skips the band, so it takes a level as soon as it
        // leaves the centre zone.
        if (isOff (s) || std::abs (target - s.gainDb) > kDeadBandSteps * step)
        {
            auto level = std::round (target / step) * step;

            if (!fine)
            {
                // Coarse levels within half a dB of a multiple of 3 are drawn to it: a target of
                // -6.55 rounds to -6.5 and snaps to -6, while -7.5 is 1.5 dB from -9 and stays.
                const auto snapped = kSnapDb * std::round (level / kSnapDb);

                if (std::abs (level - snapped) <= kSnapReachDb)
                    level = snapped;
            }

            newDb = juce::jlimit (kMinLevelDb, kMaxLevelDb, level);
        }
    }

    if (newDb != s.gainDb)
        setGroupDb (group, newDb);
}

void PannerComponent::dragAngle (const SourcePair& pair, juce::Point<float> offset)
{
    constexpr double kDeadBandDegrees = 0.8;

    // Exactly on the centre the direction is undefined (atan2 would say "rear").
    if (offset.isOrigin())
        return;

    const auto& left = sources[(size_t) pair.left];
    // The arguments are swapped and y negated so that 0 is straight up, the front, and 180
    // straight down. The absolute value drops the side, so either source of the pair can be
    // dragged and crossing the middle line does not swap them: offsets (30, -30) and (-30, -30)
    // both give 45.
    const auto mouseAngle = std::abs (juce::radiansToDegrees (std::atan2 ((double) offset.x, -(double) offset.y)));
    const auto angle = readsStageWidth (left) ? stageAngleForDrag (mouseAngle) : mouseAngle;

    // Wider than the half degree that rounding alone would allow, so a hand resting between two
    // degrees does not flicker: from 40, a mouse at 40.7 keeps 40 and one at 40.9 gives 41.
    if (std::abs (angle - std::abs (left.azimuth)) <= kDeadBandDegrees)
        return;

    placePair (pair, juce::roundToInt (angle));
}

void PannerComponent::placePair (const SourcePair& pair, double azimuth)
{
    sources[(size_t) pair.left].azimuth = azimuth;
    sources[(size_t) pair.right].azimuth = -azimuth;
    placeHandles();
    repaint();

    if (!applyingExternal && onCorrelationChanged)
    {
        // The inverse of setCorrelation: with a range of 0 to 180, an angle of 135 gives 1 - 0.75
        // = 0.25.
        const auto c = 1.0f - (float) (std::abs (azimuth) - pair.minAngle) / (float) (pair.maxAngle - pair.minAngle);
        onCorrelationChanged (pair.name, juce::jlimit (0.0f, 1.0f, c));
    }
}

void PannerComponent::mouseUp (const juce::MouseEvent& e)
{
    // The drag is cleared before the callback, so a listener already sees no source being dragged.
    // The end is announced only after a press that hit a source, matching onDragStart.
    if (std::exchange (dragIndex, -1) >= 0 && onDragEnd)
        onDragEnd();

    // The hovered source is not followed during a drag, so it is looked up again where the button
    // was released.
    hoverIndex = hitSource (e.position);
    repaint();
}

void PannerComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto hit = hitSource (e.position);

    if (hit >= 0 && onDoubleClick)
        onDoubleClick (groupName (hit));
}

void PannerComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto hit = hitSource (e.position);

    if (hit < 0 || isOff (sources[(size_t) hit]))
        return;

    auto amount = wheel.deltaY != 0.0f ? wheel.deltaY : wheel.deltaX;

    if (amount == 0.0f)
        return;

    if (wheel.isReversed)
        amount = -amount;

    // Only the direction of the turn counts, not its size: each event moves the level by one step
    // of 1 dB, or 0.1 dB with command held.
    const auto step = e.mods.isCommandDown() ? 0.1 : 1.0;
    const auto current = sources[(size_t) hit].gainDb;
    auto db =
        juce::jlimit (kMinLevelDb, kMaxLevelDb, std::round ((current + (amount > 0.0f ? step : -step)) * 10.0) / 10.0);

    // A group set below the wheel's range from outside must not jump up to it on a turn down.
    if (amount < 0.0f)
        db = std::min (db, current);

    if (onWheelTurn)
        onWheelTurn();
    setGroupDb (groupName (hit), db);
    hoverIndex = hit;
    repaint();
}

//==============================================================================
void PannerComponent::paint (juce::Graphics& g)
{
    if (paintsUnderlay)
        painter.paint (g, *this);
    else
        painter.paintOverlay (g, *this);
}

void PannerComponent::paintField (juce::Graphics& g)
{
    painter.paintField (g, *this);
}

void PannerComponent::paintSteeringView (juce::Graphics& g)
{
    painter.paintSteeringView (g, *this);
}

bool PannerComponent::isDraggingOffSource() const noexcept
{
    return dragIndex >= 0 && isOff (sources[(size_t) dragIndex]);
}

void PannerComponent::resized()
{
    // Source positions come from the component's size, so the handles move with it, and the grid
    // has to cover the new area before the next tick marks cells in it.
    placeHandles();
    repaintGrid.resize (getWidth(), getHeight());
    repaint();
}

void PannerComponent::addAreasInFront (std::vector<juce::Rectangle<float>>& areas) const
{
    // JUCE draws children in index order, so the siblings after this one are those painted over
    // it.
    if (const auto* parent = getParentComponent())
        for (int i = parent->getIndexOfChildComponent (this) + 1; i < parent->getNumChildComponents(); ++i)
            if (const auto* sibling = parent->getChildComponent (i); sibling->isVisible())
                areas.push_back (getLocalArea (parent, sibling->getBoundsInParent().toFloat()));
}

void PannerComponent::tick()
{
    // An update from the parameters moves every pair at once; the handles follow once, here.
    if (handlesStale)
        placeHandles();

    goniometer.decay();

    tickRepaints.clear();
    repaintGrid.beginTick();

    const auto centre = geometry().getCentre();
    for (size_t k = 0; k < Goniometer::kSize; ++k)
        if (const auto dot = goniometer.dot (k, centre))
            repaintGrid.markDot (dot->area());

    if (++ticksSinceHaloStep == kTicksPerHaloStep)
    {
        ticksSinceHaloStep = 0;
        for (size_t i = 0; i < sources.size(); ++i)
        {
            // The halo is worked out before and after shownMeters takes the new meter; swapping
            // these lines would compare the new halo with itself and repaint nothing.
            const auto before = PannerPainter::halo (*this, i, shownMeters[i]);
            shownMeters[i] = sources[i].meter;
            const auto now = PannerPainter::halo (*this, i, shownMeters[i]);

            // The larger disc covers both, so marking it clears a shrinking halo and shows a
            // growing one: from radius 20 to 14, the 20 disc is marked. If just one of the two
            // exists, that one is marked.
            if (before.has_value() != now.has_value() || (now.has_value() && before->radius != now->radius))
                repaintGrid.markChanged (
                    (before.has_value() && (!now.has_value() || before->radius > now->radius) ? *before : *now).area());
        }

        if (spectralView.step())
        {
            // Raised only when the view changed, so a window comparing stamps knows when its
            // cached field is out of date.
            ++viewStamp;
            viewAreas.clear();
            painter.spectralViewAreas (*this, viewAreas);
            for (const auto& area : viewAreas)
                repaintGrid.markChanged (area);
        }
    }

    // Only a changed cell's rectangle needs the footprint; a still panner skips working it out.
    if (repaintGrid.anyChanged())
    {
        painter.overlayFootprint (*this, footprint);
        addAreasInFront (footprint.boxes);
    }
    repaintGrid.endTick (footprint, tickRepaints);

    // Each rectangle of a clip costs every fill drawn into it; fewer, taller ones cost less.
    tickRepaints.consolidate();
    for (const auto& area : tickRepaints)
        repaint (area);
}
} // namespace orvane
