// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerRig.h"

#include <gtest/gtest.h>

namespace
{
// Drives a panner with synthetic mouse events and checks two results: the state of its sources and
// the callbacks it recorded. Most tests take a fresh rig, press on a source's drawn position, drag
// to a point given as angle and level, then compare azimuth, gain and the recorded calls. The
// press has to come first, because it picks the source that later drags move. Recorded calls pile
// up in the rig, so a test that sets up state through the panner clears them before the action it
// measures. Sources are addressed by index, and the members of a pair sit next to each other, left
// one first.
const juce::ModifierKeys kNone;
const juce::ModifierKeys kShift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kAlt (juce::ModifierKeys::altModifier);
const juce::ModifierKeys kCommand (juce::ModifierKeys::commandModifier);

// Maps the range from -70 to 0 dB linearly onto weights from 0 to 1, the inverse of what setWeight
// does within that range. For example -15 dB gives 55 / 70, about 0.786, and the off level of -70
// gives exactly 0.
float weightOf (double db)
{
    return (float) ((db + 70.0) / 70.0);
}

// Compares the whole history in order, so a surplus, missing or swapped report fails as well as a
// wrong value.
void expectCalls (const PannerRig& rig, std::vector<PannerRig::Call> expected)
{
    // A size mismatch leaves this helper before the loop could index past the end of the recorded
    // calls. The calling test itself carries on.
    ASSERT_EQ (rig.calls.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (rig.calls[i].kind, expected[i].kind) << i;
        EXPECT_EQ (rig.calls[i].name, expected[i].name) << i;
        EXPECT_NEAR (rig.calls[i].value, expected[i].value, 1e-5f) << i;
    }
}

// Takes the index of a pair's left member and reads its partner at left + 1, so it must not be
// given C or LFE. The partners are compared exactly, since both should hold the same number.
void expectPairLevel (const PannerRig& rig, int left, double db)
{
    EXPECT_NEAR (rig.source (left).gainDb, db, 1e-9);
    EXPECT_EQ (rig.source (left).gainDb, rig.source (left + 1).gainDb);
}

// Rows count from 0 in the legend's order: L/R, C, Ls/Rs, Lrs/Rrs, Ltf/Rtf, Ltb/Rtb. This differs
// from the source indices, so row 2 stands for sources 4 and 5.
juce::Point<float> legendRow (const PannerRig& rig, int row)
{
    return rig.panner.legendRows()[(size_t) row].bounds.getCentre();
}
} // namespace

// Drags L along its own 30 degree line, so that distance from the centre is the one thing that
// changes and a correlation report would be an error.
TEST (PannerDrag, DistanceSetsTheLevelInHalfDecibelStepsThatSnapToThree)
{
    struct Case
    {
        const char* what;
        float distance;
        juce::ModifierKeys mods;
        double expected;
    };

    const auto forDb = [] (double db)
    {
        return orvane::PannerGeometry::radiusForDb (db);
    };

    // Plain drags land on half decibels: -7.3 becomes -7.5, which is 1.5 from both -6 and -9 and
    // stays there. -6.4 and -8.6 lie 0.4 from a multiple of three and are pulled onto it, while
    // -10.2 is 1.2 away from -9. Command gives finer steps without the pull. A radius of 25.2 is
    // still -40 dB; 15 is inside the centre zone and means off.
    for (const auto& c :
         { Case { "rim", 180.0f, kNone, 0.0 }, Case { "beyond the rim", 230.0f, kNone, 0.0 },
           Case { "innermost", 25.2f, kNone, -40.0 }, Case { "-7.3 steps", forDb (-7.3), kNone, -7.5 },
           Case { "-6.4 snaps", forDb (-6.4), kNone, -6.0 }, Case { "-8.6 snaps", forDb (-8.6), kNone, -9.0 },
           Case { "-10.2 is too far to snap", forDb (-10.2), kNone, -10.0 },
           Case { "-7.3 fine", forDb (-7.3), kCommand, -7.3 },
           Case { "-6.4 fine, no snap", forDb (-6.4), kCommand, -6.4 }, Case { "centre zone", 15.0f, kNone, -70.0 } })
    {
        SCOPED_TRACE (c.what);
        PannerRig rig;
        rig.press (rig.positionOf (0));
        rig.drag (rig.panner.geometry().positionOf (30.0, c.distance), c.mods);

        expectPairLevel (rig, 0, c.expected);
        EXPECT_EQ (rig.source (0).azimuth, 30.0);
        // Two sources changed, but the pair reports once, under its group name.
        expectCalls (rig, { { "weight", "L/R", weightOf (c.expected) } });
    }
}

// Plain rounding would fail here. -20.3 is nearer to -20.5 than to -20, and 29.3 degrees is nearer
// to 29 than to 30, yet both must hold, so a value has to move clearly more than half a step
// before it changes.
TEST (PannerDrag, SmallMovementsChangeNothing)
{
    PannerRig rig;
    rig.press (rig.positionOf (1));
    rig.drag (rig.at (-30.5, -20.3));
    rig.drag (rig.at (-29.3, -20.07), kCommand); // 0.07 dB is within 0.8 fine steps too

    EXPECT_EQ (rig.source (0).azimuth, 30.0);
    EXPECT_EQ (rig.source (1).gainDb, -20.0);
    EXPECT_TRUE (rig.calls.empty());
}

// Drags the right member, whose angle is negative, and expects the left one to take the opposite
// sign. The level stays at -20 dB throughout, so the first drag reports a correlation and no
// weight: 1 - 100 / 180 is about 0.444.
TEST (PannerDrag, AngleMovesBothMembersMirroredToWholeDegrees)
{
    PannerRig rig;
    rig.press (rig.positionOf (1));
    rig.drag (rig.at (-100.0, -20.0));

    EXPECT_EQ (rig.source (0).azimuth, 100.0);
    EXPECT_EQ (rig.source (1).azimuth, -100.0);
    expectCalls (rig, { { "correlation", "L/R", 1.0f - 100.0f / 180.0f } });

    rig.drag (rig.at (101.4, -20.0)); // the left side works as well: only the angle from the front counts
    EXPECT_EQ (rig.source (0).azimuth, 101.0);
    rig.drag (rig.at (179.6, -20.0));
    EXPECT_EQ (rig.source (1).azimuth, -180.0);
    // 179.6 rounds to 180 degrees, where 1 - 180 / 180 gives a correlation of exactly 0.
    EXPECT_EQ (rig.calls.back().value, 0.0f);
}

// In Spectral mode the L/R handle stands where a hard-left source lands, between C and L, and a
// drag past L widens the stage on to the pair's last angle at the rear.
TEST (PannerDrag, InTheStageWidthReadingTheLRHandleSitsAndMovesWhereAHardLeftSourceLands)
{
    PannerRig rig;
    // Correlation 0.5 puts the pair at 90 degrees, which this reading draws at 30.
    rig.panner.setCorrelation ("L/R", 0.5f);
    rig.panner.setStageWidthReading (true);
    const double db = rig.source (0).gainDb;

    EXPECT_EQ (rig.panner.hitSource (rig.at (30.0, db)), 0);
    EXPECT_NE (rig.panner.hitSource (rig.at (90.0, db)), 0);
    EXPECT_LT (rig.panner.sourcePosition (rig.source (0)).getDistanceFrom (rig.at (30.0, db)), 0.01f);

    struct Case
    {
        double mouse, angle;
    };
    rig.press (rig.at (30.0, db));
    // Up to 30 degrees the mouse angle counts threefold: 15 gives 45 and 3 gives 9. Beyond that,
    // the remaining 150 degrees of mouse travel cover the last 90 of the pair: 105 gives 90 + 75 *
    // 90 / 150 = 135. Alt keeps the level out of it.
    for (const auto& c : { Case { 15.0, 45.0 }, Case { -105.0, 135.0 }, Case { 179.6, 180.0 }, Case { 3.0, 9.0 } })
    {
        rig.drag (rig.at (c.mouse, db), kAlt);
        EXPECT_EQ (rig.source (0).azimuth, c.angle) << c.mouse;
    }
    // After the last case the pair stands at 9 degrees, so R is drawn at a third of that on its
    // own side.
    EXPECT_LT (rig.panner.sourcePosition (rig.source (1)).getDistanceFrom (rig.at (-3.0, db)), 0.01f);
}

// One drag target differs from the start of 30 degrees and -20 dB in both angle and level, so each
// case shows which of the two the modifiers hold back. With both keys down nothing moves.
TEST (PannerDrag, ShiftMovesTheLevelOnlyAndAltTheAngleOnly)
{
    struct Case
    {
        juce::ModifierKeys mods;
        double azimuth, db;
    };

    for (const auto& c :
         { Case { kNone, 100.0, -9.0 }, Case { kShift, 30.0, -9.0 }, Case { kAlt, 100.0, -20.0 },
           Case { juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier), 30.0,
                  -20.0 } })
    {
        SCOPED_TRACE (c.mods.getRawFlags());
        PannerRig rig;
        rig.press (rig.positionOf (0));
        rig.drag (rig.at (100.0, -9.0), c.mods);

        EXPECT_EQ (rig.source (0).azimuth, c.azimuth);
        EXPECT_EQ (rig.source (1).azimuth, -c.azimuth);
        expectPairLevel (rig, 0, c.db);
    }
}

// Follows one drag of Ls through the centre zone and out again, then checks that a second drag
// into the centre leaves a level the legend can restore.
TEST (PannerDrag, IntoTheCentreSwitchesOffAndOutAgainSwitchesOn)
{
    PannerRig rig;
    const auto c = rig.centre();
    rig.press (rig.positionOf (4));
    rig.drag (rig.panner.geometry().positionOf (110.0, 12.0f));
    expectPairLevel (rig, 4, -70.0);

    // Deeper in and right onto the centre: still off, and the angle has no direction to follow there.
    rig.drag (rig.panner.geometry().positionOf (110.0, 5.0f));
    rig.drag (c);
    EXPECT_EQ (rig.source (4).azimuth, 110.0);

    rig.drag (rig.at (110.0, -15.0));
    expectPairLevel (rig, 4, -15.0);
    // Two reports for four drags: one on entering the zone and one on leaving it. The moves deeper
    // inside add none.
    expectCalls (rig, { { "weight", "Ls/Rs", 0.0f }, { "weight", "Ls/Rs", weightOf (-15.0) } });
    rig.release (rig.at (110.0, -15.0));

    // The level it had when dragged in is what a legend click brings back.
    rig.press (rig.positionOf (5));
    // The offset (3, 4) is 5 pixels from the centre, well inside the zone.
    rig.drag (c + juce::Point<float> (3.0f, 4.0f));
    rig.release (c + juce::Point<float> (3.0f, 4.0f));
    rig.press (legendRow (rig, 2));
    expectPairLevel (rig, 4, -15.0);
}

TEST (PannerDrag, AnOffSourceIsPickedUpInTheCentreAndDraggedOn)
{
    PannerRig rig;
    rig.panner.setWeight ("C", 0.0f);
    // C is the sole off source, so a press in the zone picks it although its dot lies 9 pixels to
    // the right of the centre.
    rig.press (rig.centre() + juce::Point<float> (-5.0f, 2.0f));
    EXPECT_EQ (rig.panner.getDragIndex(), 2);

    // Still inside the zone: stays off and reports nothing.
    rig.drag (rig.centre() + juce::Point<float> (10.0f, 0.0f));
    EXPECT_TRUE (rig.calls.empty());

    // C has no pair, so only its level follows the mouse.
    rig.drag (rig.at (-60.0, -21.2));
    EXPECT_EQ (rig.source (2).gainDb, -21.0);
    EXPECT_EQ (rig.source (2).azimuth, 0.0);
    expectCalls (rig, { { "weight", "C", weightOf (-21.0) } });

    rig.release (rig.at (-60.0, -21.2));
    EXPECT_EQ (rig.panner.getDragIndex(), -1);
    // C is drawn straight ahead at azimuth 0 while the mouse let go at -60 degrees, so no source
    // lies under it.
    EXPECT_EQ (rig.panner.getHoverIndex(), -1);
}

TEST (PannerDrag, NothingHappensWithoutASourceOrWithoutCallbacks)
{
    PannerRig rig;
    rig.press ({ 700.0f, 20.0f });
    rig.drag (rig.centre());
    EXPECT_EQ (rig.panner.getDragIndex(), -1);
    EXPECT_EQ (rig.source (0).gainDb, -20.0);

    // Empty callbacks must be skipped, not called. The drag below changes both angle and level, so
    // it passes both places that would report.
    rig.panner.onWeightChanged = nullptr;
    rig.panner.onCorrelationChanged = nullptr;
    rig.press (rig.positionOf (0));
    rig.drag (rig.at (60.0, 0.0));
    EXPECT_EQ (rig.source (1).azimuth, -60.0);
    EXPECT_TRUE (rig.calls.empty());
}

// Turns the wheel over Rrs, the right member, and checks that both members move and the group
// reports.
TEST (PannerWheel, StepsTheGroupLevelAndReportsIt)
{
    struct Case
    {
        const char* what;
        double startDb;
        float deltaY, deltaX;
        juce::ModifierKeys mods;
        bool reversed;
        double expected;
    };

    // The size of the turn does not scale the step: 0.1 and 0.3 both give 1 dB, or 0.1 dB with
    // Command. A fine step from -20.04 reaches -19.94 and is rounded to -19.9. From -60, a step up
    // is lifted to the range's lower end at -40, while a step down leaves the level alone.
    for (const auto& c : { Case { "up", -20.0, 0.1f, 0.0f, kNone, false, -19.0 },
                           Case { "down", -20.0, -0.1f, 0.0f, kNone, false, -21.0 },
                           Case { "fine", -20.0, 0.1f, 0.0f, kCommand, false, -19.9 },
                           Case { "reversed", -20.0, 0.1f, 0.0f, kNone, true, -21.0 },
                           Case { "sideways", -20.0, 0.0f, 0.3f, kNone, false, -19.0 },
                           Case { "rounded to a tenth", -20.04, 0.1f, 0.0f, kCommand, false, -19.9 },
                           Case { "at the top", 0.0, 0.1f, 0.0f, kNone, false, 0.0 },
                           Case { "at the bottom", -40.0, -0.1f, 0.0f, kNone, false, -40.0 },
                           Case { "below the range, up", -60.0, 0.1f, 0.0f, kNone, false, -40.0 },
                           Case { "below the range, down stays quiet", -60.0, -0.1f, 0.0f, kNone, false, -60.0 } })
    {
        SCOPED_TRACE (c.what);
        PannerRig rig;
        rig.panner.setGroupDb ("Lrs/Rrs", c.startDb);
        // Empties the record after the setup, so the count below covers the wheel event alone.
        rig.calls.clear();

        rig.wheel (rig.positionOf (7), c.deltaY, c.mods, c.reversed, c.deltaX);
        expectPairLevel (rig, 6, c.expected);
        // One report is expected in all cases, including those at the ends where the level does
        // not move.
        expectCalls (rig, { { "weight", "Lrs/Rrs", weightOf (c.expected) } });
        EXPECT_EQ (rig.panner.getHoverIndex(), 7);
    }
}

// An off source stays off under the wheel, even with the mouse right on its dot. Switching it on
// takes a drag or a legend click.
TEST (PannerWheel, IgnoresOffSourcesEmptySpaceAndZeroTurns)
{
    PannerRig rig;
    rig.panner.setWeight ("C", 0.0f);

    rig.wheel (rig.panner.offDotPos (2), 0.1f);
    rig.wheel ({ 700.0f, 20.0f }, 0.1f);
    rig.wheel (rig.positionOf (0), 0.0f);

    EXPECT_EQ (rig.source (2).gainDb, -70.0);
    EXPECT_EQ (rig.source (0).gainDb, -20.0);
    EXPECT_TRUE (rig.calls.empty());
}

// Uses -12.5 dB, which is no multiple of three, so a restored level that had been snapped would
// show.
TEST (PannerLegend, ClickSwitchesAGroupOffAndBackToItsLevel)
{
    PannerRig rig;
    rig.panner.setGroupDb ("Ls/Rs", -12.5);
    rig.calls.clear();

    rig.press (legendRow (rig, 2));
    expectPairLevel (rig, 4, -70.0);
    rig.release (legendRow (rig, 2));
    rig.press (legendRow (rig, 2));
    expectPairLevel (rig, 4, -12.5);
    expectCalls (rig, { { "weight", "Ls/Rs", 0.0f }, { "weight", "Ls/Rs", weightOf (-12.5) } });

    // Off by a parameter and never switched off here: comes back at -12 dB.
    rig.panner.setWeight ("Ltb/Rtb", 0.0f);
    rig.press (legendRow (rig, 5));
    expectPairLevel (rig, 10, -12.0);

    // Row 1 is C, a group of one, which is on at this point and therefore goes off.
    rig.press (legendRow (rig, 1));
    EXPECT_EQ (rig.source (2).gainDb, -70.0);
    EXPECT_EQ (rig.calls.back().name, "C");

    // A legend click never starts a drag.
    rig.drag (rig.at (30.0, 0.0));
    EXPECT_EQ (rig.panner.getDragIndex(), -1);
    EXPECT_EQ (rig.source (2).gainDb, -70.0);
}

// Double-clicks on Rs, on C and on empty space: the first reports its pair's name, the second its
// own, the third nothing.
TEST (PannerDoubleClick, AsksForTheGroupUnderTheMouse)
{
    PannerRig rig;
    rig.panner.mouseDoubleClick (rig.event (rig.positionOf (5), kNone, 2));
    rig.panner.mouseDoubleClick (rig.event (rig.positionOf (2), kNone, 2));
    rig.panner.mouseDoubleClick (rig.event ({ 700.0f, 20.0f }, kNone, 2));
    expectCalls (rig, { { "double-click", "Ls/Rs", 0.0f }, { "double-click", "C", 0.0f } });

    rig.panner.onDoubleClick = nullptr;
    rig.panner.mouseDoubleClick (rig.event (rig.positionOf (5), kNone, 2));
    EXPECT_EQ (rig.calls.size(), 2u);
}

// At most one of hovered source and hovered legend row is set at a time, so moving from one to the
// other has to clear the first.
TEST (PannerHover, FollowsSourcesAndLegendRows)
{
    PannerRig rig;
    rig.move (rig.positionOf (9));
    EXPECT_EQ (rig.panner.getHoverIndex(), 9);
    EXPECT_EQ (rig.panner.getHoverLegend(), "");
    EXPECT_EQ (rig.panner.getFocusIndex(), 9);

    rig.move (legendRow (rig, 3));
    EXPECT_EQ (rig.panner.getHoverIndex(), -1);
    EXPECT_EQ (rig.panner.getHoverLegend(), "Lrs/Rrs");

    rig.panner.mouseExit (rig.event ({ -5.0f, -5.0f }));
    EXPECT_EQ (rig.panner.getHoverLegend(), "");

    // The dragged source keeps the focus; the release hands it to whatever is under the mouse.
    rig.move (rig.positionOf (0));
    rig.press (rig.positionOf (0));
    // Dragging L to the right side mirrors the pair: the mouse is at -90, L goes to 90 and R
    // arrives under the mouse.
    rig.drag (rig.at (-90.0, -20.0));
    EXPECT_EQ (rig.panner.getFocusIndex(), 0);
    rig.release (rig.at (-90.0, -20.0));
    EXPECT_EQ (rig.panner.getDragIndex(), -1);
    EXPECT_EQ (rig.panner.getHoverIndex(), 1) << "R now sits where the mouse let go";
}
