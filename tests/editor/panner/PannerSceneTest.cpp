// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane::panner;

namespace
{
// Checks the panner's layout, setters, meters and hit testing without sending mouse events.
// Setters write levels and angles into the sources, the geometry turns those into points, and
// hitSource goes the other way from a point to a source index, or -1. Points are compared per
// axis, within a hundredth of a pixel unless a caller says otherwise. Sources that are off leave
// their usual place and share a small ring around the centre, so their position depends on which
// others are off. Meters change when a level is set, while halos and the goniometer move on with
// ticks.
void expectAt (juce::Point<float> actual, juce::Point<float> expected, float tolerance = 0.01f)
{
    EXPECT_NEAR (actual.x, expected.x, tolerance);
    EXPECT_NEAR (actual.y, expected.y, tolerance);
}
} // namespace

// Checks the curve in both directions. radiusForDb returns pixels, but its inverse takes a
// fraction of the 180 pixel rim, hence the division in the round trip.
TEST (PannerGeometry, LevelsMapToRadiiOnTheCurve)
{
    struct Case
    {
        double db;
        float radius;
    };

    // The radii fit 25.2 + 154.8 * ((dB + 40) / 40)^1.7. At -20 dB that is 25.2 + 154.8 * 0.308,
    // about 72.85. Levels above 0 stay on the rim and levels below -40 on the inner circle, so the
    // radius alone cannot tell -60 from -40.
    for (const auto& c : { Case { 0.0, 180.0f }, Case { 6.0, 180.0f }, Case { -20.0, 72.85f }, Case { -35.0, 29.71f },
                           Case { -40.0, 25.2f }, Case { -60.0, 25.2f }, Case { -70.0, 25.2f } })
    {
        SCOPED_TRACE (c.db);
        EXPECT_NEAR (orvane::PannerGeometry::radiusForDb (c.db), c.radius, 0.01f);
    }

    for (auto db : { -40.0, -33.3, -20.0, -7.3, -0.5, 0.0 })
        EXPECT_NEAR (orvane::PannerGeometry::dbForRadiusFraction (orvane::PannerGeometry::radiusForDb (db) / 180.0), db,
                     1e-3)
            << db;

    // Fractions outside the curve are clamped to its ends. The very centre therefore reads as -40
    // dB here, not as off.
    EXPECT_EQ (orvane::PannerGeometry::dbForRadiusFraction (0.0), -40.0);
    EXPECT_EQ (orvane::PannerGeometry::dbForRadiusFraction (1.5), 0.0);
}

// The centre moves by half of a size change, while the legend keeps its distance from the bottom
// edge.
TEST (PannerGeometry, CentreAndLegendFollowTheSize)
{
    PannerRig rig;
    expectAt (rig.centre(), { 398.0f, 228.0f });

    const auto rows = rig.panner.legendRows();
    ASSERT_EQ (rows.size(), 6u);
    const char* names[] = { "L/R", "C", "Ls/Rs", "Lrs/Rrs", "Ltf/Rtf", "Ltb/Rtb" };

    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].name, names[i]);
        // Rows are 17 high at a pitch of 18, which leaves one pixel between them. The first starts
        // 116 above the bottom: 448 - 116 = 332.
        EXPECT_EQ (rows[i].bounds, juce::Rectangle<float> (6.0f, 332.0f + 18.0f * (float) i, 152.0f, 17.0f));
    }

    EXPECT_EQ (rows[0].colour, orvane::r4::lr);
    EXPECT_EQ (rows[5].colour, orvane::r4::ltbRtb);

    rig.panner.setSize (500, 300);
    // From 724 by 448 to 500 by 300 the centre shifts by 112 and 74. The legend's top is again 116
    // above the bottom, at 184.
    expectAt (rig.centre(), { 286.0f, 154.0f });
    EXPECT_EQ (rig.panner.legendRows()[0].bounds.getY(), 184.0f);
}

TEST (PannerScene, InitialSourcesSitWhereTheirAzimuthAndLevelSay)
{
    PannerRig rig;
    const auto c = rig.centre();

    // Five pairs plus C and LFE make the twelve sources. Both sizes are asserted because the lines
    // below index into the list.
    ASSERT_EQ (rig.panner.getSources().size(), 12u);
    ASSERT_EQ (rig.panner.getPairs().size(), 5u);
    EXPECT_EQ (rig.source (3).name, "LFE");
    EXPECT_EQ (rig.source (11).name, "Rtb");

    // Angles count from straight up, positive to the left. L at 30 degrees and -20 dB has radius
    // 72.85, so it lies 72.85 * sin 30 = 36.42 left of the centre and 72.85 * cos 30 = 63.09 above
    // it.
    expectAt (rig.positionOf (0), { c.x - 36.42f, c.y - 63.09f });
    expectAt (rig.positionOf (1), { c.x + 36.42f, c.y - 63.09f });
    EXPECT_NEAR (rig.positionOf (8).getDistanceFrom (c), 29.71f, 0.01f);

    // -110 is down and to the right.
    EXPECT_GT (rig.positionOf (5).x, c.x);
    EXPECT_GT (rig.positionOf (5).y, c.y);
}

// A pair's name gives both members, while a single source's name gives that source alone, even
// when it belongs to a pair, as Rs does. An unknown name gives an empty list.
TEST (PannerScene, GroupsAreAPairOrASourceWithoutOne)
{
    PannerRig rig;
    EXPECT_EQ (rig.panner.groupMembers ("Ls/Rs"), (std::vector<int> { 4, 5 }));
    EXPECT_EQ (rig.panner.groupMembers ("C"), (std::vector<int> { 2 }));
    EXPECT_EQ (rig.panner.groupMembers ("Rs"), (std::vector<int> { 5 }));
    EXPECT_TRUE (rig.panner.groupMembers ("Top").empty());

    EXPECT_EQ (rig.panner.groupName (7), "Lrs/Rrs");
    EXPECT_EQ (rig.panner.groupName (2), "C");
    // -1 is what hitSource returns for no hit, so its result can be passed on without a check.
    EXPECT_EQ (rig.panner.groupName (-1), "");
}

// The azimuth is (1 - c) * 180: correlation 5/6 gives 30 degrees, 0 puts both members at the rear
// and 1 puts both in front.
TEST (PannerSetters, CorrelationPlacesThePairMirrored)
{
    struct Case
    {
        float c;
        double azimuth;
    };

    PannerRig rig;

    for (const auto& c : { Case { 0.5f, 90.0 }, Case { 0.0f, 180.0 }, Case { 1.0f, 0.0 }, Case { 5.0f / 6.0f, 30.0 } })
    {
        rig.panner.setCorrelation ("L/R", c.c);
        EXPECT_NEAR (rig.source (0).azimuth, c.azimuth, 1e-4) << c.c;
        EXPECT_NEAR (rig.source (1).azimuth, -c.azimuth, 1e-4) << c.c;
    }

    // C belongs to no pair and Top does not exist; both calls must leave the panner as it is.
    rig.panner.setCorrelation ("C", 0.0f);
    rig.panner.setCorrelation ("Top", 0.0f);
    EXPECT_EQ (rig.source (2).azimuth, 0.0);
    EXPECT_TRUE (rig.calls.empty());
}

// In the stage-width reading (Spectral mode) the L/R angle reads where a hard-left source lands:
// C at 0, L (30 degrees) from the input's own stage, 90, up; every other pair reads as it stands.
TEST (PannerSetters, TheStageWidthReadingSaysWhereAHardLeftSourceLands)
{
    struct Case
    {
        float c;
        double matrix, spectral;
    };

    PannerRig rig;
    rig.panner.setCorrelation ("Ls/Rs", 0.4f);
    const double sides = rig.source (4).azimuth;
    // The spectral reading is a third of the pair's angle, capped at 30: 45 reads as 15, and 90,
    // 135 and 180 all read as 30. Switching the reading back and forth leaves the stored azimuth
    // alone, so one rig serves all cases.
    for (const auto& c : { Case { 0.5f, 90.0, 30.0 }, Case { 0.75f, 45.0, 15.0 }, Case { 1.0f, 0.0, 0.0 },
                           Case { 0.25f, 135.0, 30.0 }, Case { 0.0f, 180.0, 30.0 } })
    {
        rig.panner.setCorrelation ("L/R", c.c);
        rig.panner.setStageWidthReading (false);
        EXPECT_NEAR (rig.panner.angleReading (rig.source (0)), c.matrix, 1e-9) << c.c;
        rig.panner.setStageWidthReading (true);
        EXPECT_NEAR (rig.panner.angleReading (rig.source (0)), c.spectral, 1e-9) << c.c;
        EXPECT_NEAR (rig.panner.angleReading (rig.source (1)), -c.spectral, 1e-9) << c.c;
        EXPECT_EQ (rig.panner.angleReading (rig.source (4)), sides);
    }
}

// The level is 70 * weight - 70 dB, so 0.5 gives -35. Setting it from outside must run no
// callback, unlike a change made with the mouse.
TEST (PannerSetters, WeightSetsTheGroupLevelWithoutReporting)
{
    PannerRig rig;

    rig.panner.setWeight ("C", 0.0f);
    EXPECT_EQ (rig.source (2).gainDb, -70.0);
    // A lone off source has its dot 9 pixels to the right of the centre.
    EXPECT_EQ (rig.panner.hitSource (rig.centre() + juce::Point<float> (9.0f, 0.0f)), 2) << "C is on the off ring";

    rig.panner.setWeight ("L/R", 1.0f);
    EXPECT_EQ (rig.source (0).gainDb, 0.0);
    EXPECT_EQ (rig.source (1).gainDb, 0.0);

    rig.panner.setWeight ("LFE", 0.5f);
    EXPECT_EQ (rig.source (3).gainDb, -35.0);

    // Weights outside 0 to 1 are clamped after the conversion: 1.5 would be +35 dB and becomes 0,
    // and -1 would be -140 and becomes -90, which is below the off level of -70.
    rig.panner.setWeight ("Ls/Rs", 1.5f);
    EXPECT_EQ (rig.source (4).gainDb, 0.0);
    rig.panner.setWeight ("Ls/Rs", -1.0f);
    EXPECT_EQ (rig.source (5).gainDb, -90.0);

    rig.panner.setWeight ("Top", 1.0f);
    EXPECT_TRUE (rig.calls.empty());
}

// A rising meter covers 70 % of the way to its target per call: 0, 0.7, then 0.7 + 0.3 * 0.7 =
// 0.91. A falling one keeps 88 %, so 0.91 drops to 0.8008.
TEST (PannerSetters, SourceLevelRisesFastAndFallsSlowly)
{
    PannerRig rig;
    const auto meter = [&]
    {
        return rig.source (0).meter;
    };

    rig.panner.setSourceLevel ("L", 1.0f);
    EXPECT_NEAR (meter(), 0.7f, 1e-6f);
    rig.panner.setSourceLevel ("L", 1.0f);
    EXPECT_NEAR (meter(), 0.91f, 1e-6f);
    rig.panner.setSourceLevel ("L", 0.0f);
    EXPECT_NEAR (meter(), 0.8008f, 1e-6f);

    // A NaN peak counts as silence instead of poisoning the meter for good.
    rig.panner.setSourceLevel ("L", std::nanf (""));
    EXPECT_NEAR (meter(), 0.8008f * 0.88f, 1e-6f);

    // -24 dBFS sits halfway; -48 dBFS and below reads as nothing; above 0 dBFS as full.
    struct Case
    {
        float level, target;
    };

    // The target is 1 + dB / 48, clamped to 0 and 1. A peak of 0.0630957 is -24 dB and gives 0.5,
    // so one call lifts the meter to 0.35. Each case needs a fresh rig because the meter carries
    // its last value over.
    for (const auto& c : { Case { 0.0630957f, 0.5f }, Case { 0.001f, 0.0f }, Case { 4.0f, 1.0f } })
    {
        PannerRig fresh;
        fresh.panner.setSourceLevel ("Rtb", c.level);
        EXPECT_NEAR (fresh.source (11).meter, 0.7f * c.target, 1e-4f) << c.level;
    }

    // An unknown name only has to be ignored; nothing is checked after it.
    rig.panner.setSourceLevel ("Top", 1.0f);
}

// Each tick keeps 95 % of a point's brightness, so two ticks leave 0.95 * 0.95 = 0.9025. Eight
// pushes fill the entries 0 to 7, and entry 8 stays dark.
TEST (PannerSetters, TimerFadesTheGoniometer)
{
    PannerRig rig;
    auto& goniometer = rig.panner.goniometer;
    for (int i = 0; i < 8; ++i)
        goniometer.push (0.1f, 0.0f);

    rig.panner.tick();
    rig.panner.tick();
    EXPECT_NEAR (goniometer.brightness (7), 0.9025f, 1e-6f);
    EXPECT_EQ (goniometer.brightness (8), 0.0f);
}

// The meter jumps as soon as the level is set, but the halo copies it on the second tick. Until
// then there is nothing to repaint.
TEST (PannerSetters, HalosTakeTheMetersEverySecondTick)
{
    PannerRig rig;
    rig.panner.setSourceLevel ("C", 1.0f);
    EXPECT_EQ (rig.panner.haloLevel (2), 0.0f);

    rig.panner.tick();
    EXPECT_EQ (rig.panner.haloLevel (2), 0.0f) << "the first tick moves no halo";
    EXPECT_TRUE (rig.panner.getTickRepaints().isEmpty());

    rig.panner.tick();
    EXPECT_EQ (rig.panner.haloLevel (2), rig.source (2).meter);
    EXPECT_FALSE (rig.panner.getTickRepaints().isEmpty()) << "the grown halo is repainted";
}

// Dots are spread evenly over the ring, starting at the right and going clockwise on the screen.
// With four sources off they stand 90 degrees apart.
TEST (PannerOffRing, OffSourcesShareTheRingInIndexOrder)
{
    PannerRig rig;
    const auto c = rig.centre();

    rig.panner.setWeight ("C", 0.0f);
    expectAt (rig.panner.offDotPos (2), { c.x + 9.0f, c.y });

    rig.panner.setWeight ("L/R", 0.0f);
    rig.panner.setWeight ("Ls/Rs", 0.0f);
    // Switching C on again takes it off the ring, and the others close the gap. The order in which
    // groups went off has no effect.
    rig.panner.setWeight ("C", 1.0f);

    // L, R, Ls and Rs: right, below, left and above the centre.
    expectAt (rig.panner.offDotPos (0), { c.x + 9.0f, c.y });
    expectAt (rig.panner.offDotPos (1), { c.x, c.y + 9.0f });
    expectAt (rig.panner.offDotPos (4), { c.x - 9.0f, c.y });
    expectAt (rig.panner.offDotPos (5), { c.x, c.y - 9.0f });

    // LFE is never on the ring, even when silent.
    rig.panner.setWeight ("LFE", 0.0f);
    // If LFE counted, five dots would share the ring and Rs would move away from the top.
    expectAt (rig.panner.offDotPos (5), { c.x, c.y - 9.0f });
}

// Probes just inside and just outside the reach, which is about 17 pixels for ordinary sources and
// slightly more for height sources.
TEST (PannerHitTest, NearestSourceWithinReachWithHeightBonus)
{
    PannerRig rig;
    const auto l = rig.positionOf (0);
    const auto ltf = rig.positionOf (8);

    EXPECT_EQ (rig.panner.hitSource (l), 0);
    EXPECT_EQ (rig.panner.hitSource (l + juce::Point<float> (16.9f, 0.0f)), 0);
    EXPECT_EQ (rig.panner.hitSource (l + juce::Point<float> (0.0f, -17.1f)), -1);

    // Height sources reach about 17.6.
    EXPECT_EQ (rig.panner.hitSource (ltf + juce::Point<float> (-17.5f, 0.0f)), 8);
    EXPECT_EQ (rig.panner.hitSource (ltf + juce::Point<float> (-17.7f, 0.0f)), -1);

    // Two sources on one spot: the height one wins through its bonus.
    rig.panner.setCorrelation ("Ltf/Rtf", 5.0f / 6.0f);
    // A weight of 50/70 is -20 dB and correlation 5/6 is 30 degrees, which puts Ltf exactly on L.
    rig.panner.setWeight ("Ltf/Rtf", 50.0f / 70.0f);
    EXPECT_EQ (rig.panner.hitSource (l), 8);

    // Off sources are not hit where they used to be; LFE never.
    rig.panner.setWeight ("Ltf/Rtf", 0.0f);
    rig.panner.setWeight ("L/R", 0.0f);
    // Both sources that stood here are off now and have moved to the ring, so the spot is empty.
    EXPECT_EQ (rig.panner.hitSource (l), -1);
    EXPECT_EQ (rig.panner.hitSource (rig.at (0.0, -20.0) + juce::Point<float> (0.0f, 0.5f)), 2)
        << "C, not LFE on the same spot";
}

// Inside the centre zone distance to a dot has no limit; the nearest off source wins. With no
// source off, the zone catches nothing.
TEST (PannerHitTest, CentreZonePicksTheNearestOffSource)
{
    PannerRig rig;
    const auto c = rig.centre();
    const auto press = c + juce::Point<float> (-6.0f, 0.0f);

    EXPECT_EQ (rig.panner.hitSource (press), -1);

    rig.panner.setWeight ("C", 0.0f);
    // The dot is 9 to the right and the press 6 to the left, which is within the reach of no
    // ordinary hit test on a crowded ring but still selects C as the only candidate.
    EXPECT_EQ (rig.panner.hitSource (press), 2) << "15 away from its dot, but inside the zone";
    EXPECT_EQ (rig.panner.hitSource (c + juce::Point<float> (0.0f, 20.2f)), -1) << "just outside the zone";

    // C, Ls and Rs now share the ring, a third of it each.
    rig.panner.setWeight ("Ls/Rs", 0.0f);
    // The dots now stand 120 degrees apart, C at the right, then Ls and Rs, so a press on or
    // beside a dot must find its own source.
    EXPECT_EQ (rig.panner.hitSource (rig.panner.offDotPos (5)), 5);
    EXPECT_EQ (rig.panner.hitSource (rig.panner.offDotPos (2) + juce::Point<float> (1.0f, 0.0f)), 2);
}
