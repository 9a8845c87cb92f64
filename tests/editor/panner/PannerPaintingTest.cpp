// SPDX-License-Identifier: GPL-3.0-or-later
#include "PannerRig.h"

#include <editor/panner/PannerColours.h>
#include <editor/panner/PannerPainter.h>

#include <TestOutput.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Renders the panner into images and checks chosen pixels, so that hover, drag, off groups and the
// goniometer are tested by what appears. A test usually renders once, changes the rig's state,
// renders again and looks at the same points. Translucent colours are first blended over the
// backdrop to get the expected value, and small tolerances absorb rounding. One test paints the
// overlay alone and holds it against the footprint the painter reports, and the last writes whole
// scenes as PNG files.
bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Takes a point in panner coordinates, so it fits only pictures rendered at scale 1, where one
// pixel is one unit.
juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
{
    return image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
}

/** The highest of the lowest colour channel in a 3 by 3 patch: how white the whitest pixel is. */
int whiteness (const juce::Image& image, juce::Point<float> p)
{
    int best = 0;

    // The patch allows the sampled point to miss a thin line by one pixel in either direction.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
        {
            const auto c = image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy);
            // The lowest channel tells white from a strong colour: pure red scores 0, mid grey 128
            // and white 255.
            best = std::max (best, (int) std::min ({ c.getRed(), c.getGreen(), c.getBlue() }));
        }

    return best;
}

// Both images must have the same size, because the loops take their bounds from `a` alone. The
// match is exact, with no tolerance.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// The colour a bubble pixel has once it is painted over the rig's backdrop, which is what the
// rendered image contains.
const juce::Colour kBubbleOnCard = PannerRig::backdrop.overlaidWith (orvane::panner::kBubble);

/** The runs of at least four pixels of the bubble's colour along row `y`, as [start, end). */
std::vector<juce::Range<int>> bubbleRuns (const juce::Image& image, float y)
{
    std::vector<juce::Range<int>> runs;
    int start = -1;
    const auto row = juce::roundToInt (y);

    // Runs one step past the last column, so that a run touching the right edge is still closed.
    // The width test comes first in the condition and keeps that extra step from reading a pixel.
    for (int x = 0; x <= image.getWidth(); ++x)
    {
        const auto inBubble = x < image.getWidth() && near (image.getPixelAt (x, row), kBubbleOnCard, 3);

        if (inBubble && start < 0)
            start = x;

        if (!inBubble && start >= 0)
        {
            // With bubble pixels at 10 to 13, x is 14 when the run closes, so [10, 14) is just
            // long enough to keep. Shorter runs are taken as chance matches.
            if (x - start >= 4)
                runs.push_back ({ start, x });

            start = -1;
        }
    }

    return runs;
}

/** A stereo signal a little wider than mono, as the editor feeds it: 32 points a tick, the older ones fading. */
void fillGoniometer (orvane::PannerComponent& panner)
{
    // The fixed seed gives the same points on each run, so the pictures stay comparable.
    juce::Random random (3);

    for (size_t i = 0; i < orvane::Goniometer::kSize; ++i)
    {
        const auto mid = (random.nextFloat() - 0.5f) * 1.1f;
        // The share of mid tilts the cloud. Mid stays within 0.55 of zero and side within 0.125 +
        // 0.055 = 0.18.
        const auto side = (random.nextFloat() - 0.5f) * 0.25f + mid * 0.1f;
        panner.goniometer.push (mid, side);
        // Decays after points 31, 63 and so on, so the earliest points end up the dimmest.
        if (i % 32 == 31)
            panner.goniometer.decay();
    }
}
} // namespace

TEST (PannerPainting, FocusRingAndBubbleFollowTheHoveredSource)
{
    PannerRig rig;
    const auto l = rig.positionOf (0);
    // The focus ring is sampled 16 to the right of the source and the bubble 29 above it. Both
    // offsets follow the painter's layout and must move with it.
    const auto ringPoint = l + juce::Point<float> (16.0f, 0.0f);
    const auto bubblePoint = l + juce::Point<float> (0.0f, -29.0f);

    const auto plain = rig.render();
    EXPECT_LT (whiteness (plain, ringPoint), 100);
    EXPECT_TRUE (bubbleRuns (plain, bubblePoint.y).empty());

    rig.move (l);
    const auto hovered = rig.render();
    EXPECT_GT (whiteness (hovered, ringPoint), 200);

    const auto runs = bubbleRuns (hovered, bubblePoint.y);
    ASSERT_FALSE (runs.empty());
    // Whatever is drawn inside the bubble splits the row into several runs, so the middle is taken
    // between the first run's start and the last run's end.
    EXPECT_NEAR ((runs.front().getStart() + runs.back().getEnd()) / 2, l.x, 3.0f) << "centred over the source";
}

TEST (PannerPainting, BubbleStaysInsideThePanner)
{
    // Near the top the bubble goes under the source.
    {
        PannerRig rig;
        rig.panner.setCorrelation ("L/R", 17.0f / 18.0f); // 10 degrees
        // Full weight is 0 dB, which puts the source on the rim. At 10 degrees that is almost the
        // top of the field.
        rig.panner.setWeight ("L/R", 1.0f);
        const auto l = rig.positionOf (0);
        // Confirms that the source really sits too high for a bubble above it; otherwise the
        // checks below would test the wrong case.
        ASSERT_LT (l.y, 83.0f);

        rig.move (l);
        const auto image = rig.render();
        EXPECT_TRUE (bubbleRuns (image, l.y - 29.0f).empty());
        EXPECT_FALSE (bubbleRuns (image, l.y + 29.0f).empty());
    }

    // In a narrow panner the field reaches the sides; the bubble keeps 6 from each edge.
    PannerRig rig (400, 448);
    rig.panner.setWeight ("Ls/Rs", 1.0f);

    // Correlation 0.5 is (1 - 0.5) * 180 = 90 degrees, so Ls sits at the far left, where a centred
    // bubble would run over the edge.
    rig.panner.setCorrelation ("Ls/Rs", 0.5f);
    rig.move (rig.positionOf (4));
    auto runs = bubbleRuns (rig.render(), rig.positionOf (4).y - 29.0f);
    ASSERT_FALSE (runs.empty());
    EXPECT_NEAR (runs.front().getStart(), 6, 1);

    // Two thirds gives 60 degrees, and now Rs on the right is hovered to test the other edge.
    rig.panner.setCorrelation ("Ls/Rs", 2.0f / 3.0f);
    rig.move (rig.positionOf (5));
    runs = bubbleRuns (rig.render(), rig.positionOf (5).y - 29.0f);
    ASSERT_FALSE (runs.empty());
    EXPECT_NEAR (runs.back().getEnd(), 400 - 6, 1);
}

TEST (PannerPainting, HoveredLegendRowDimsEveryOtherGroup)
{
    PannerRig rig;
    rig.panner.setWeight ("Ls/Rs", 58.0f / 70.0f); // -12 dB, so its arc does not share a ring with L/R
    const auto lDisc = rig.positionOf (0) + juce::Point<float> (0.0f, 9.0f);
    const auto lsDisc = rig.positionOf (4) + juce::Point<float> (0.0f, 9.0f);
    // Both arcs are sampled at 15 degrees, between the front and L at 30, so the points lie on the
    // arcs and clear of the discs.
    const auto lrArc = rig.at (15.0, -20.0);
    const auto lsRsArc = rig.at (15.0, -12.0);

    const auto plain = rig.render();
    rig.move (rig.panner.legendRows()[2].bounds.getCentre());
    ASSERT_EQ (rig.panner.getHoverLegend(), "Ls/Rs");
    const auto hovered = rig.render();

    EXPECT_TRUE (near (pixel (plain, lDisc), orvane::r4::lr, 2));
    // A dimmed disc is its colour at alpha 0.4 over the backdrop, with a wider tolerance than the
    // undimmed disc gets.
    EXPECT_TRUE (near (pixel (hovered, lDisc), PannerRig::backdrop.overlaidWith (orvane::r4::lr.withAlpha (0.4f)), 12));
    // The hovered group must stay exactly as it was, so this compares with the earlier picture and
    // needs no tolerance.
    EXPECT_EQ (pixel (hovered, lsDisc), pixel (plain, lsDisc));
    EXPECT_TRUE (near (pixel (plain, lsDisc), orvane::r4::lsRs, 2));

    EXPECT_GT (pixel (plain, lrArc).getBlue(), pixel (hovered, lrArc).getBlue() + 40) << "arc at alpha 0x59";
    EXPECT_EQ (pixel (hovered, lsRsArc), pixel (plain, lsRsArc));
}

TEST (PannerPainting, CentreZoneTurnsReddishWhileAnOffSourceIsDragged)
{
    PannerRig rig;
    // About 14.9 from the centre: still inside the zone, but outside the small ring of off dots.
    const auto inZone = rig.centre() + juce::Point<float> (14.0f, 5.0f);
    const auto idle = PannerRig::backdrop.overlaidWith (juce::Colour (0x09ffffff));
    const auto warning = PannerRig::backdrop.overlaidWith (juce::Colour (0x29e85d75));

    rig.panner.setWeight ("C", 0.0f);
    // An off source alone must not tint the zone; the tint belongs to the drag.
    EXPECT_TRUE (near (pixel (rig.render(), inZone), idle, 2));

    rig.press (rig.positionOf (0));
    EXPECT_TRUE (near (pixel (rig.render(), inZone), idle, 2)) << "dragging a source that is on";
    rig.release (rig.positionOf (0));

    // An off source has no place in the field, so the press goes to its dot near the centre.
    rig.press (rig.panner.offDotPos (2));
    ASSERT_EQ (rig.panner.getDragIndex(), 2);
    EXPECT_TRUE (near (pixel (rig.render(), inZone), warning, 2));
}

TEST (PannerPainting, GoniometerDrawsOnlyBrightFinitePoints)
{
    PannerRig rig;
    const auto empty = rig.render();

    // Mid 0.3, side -0.05: up and a little to the right of the centre.
    auto& goniometer = rig.panner.goniometer;
    goniometer.push (0.3f, -0.05f);
    // Mid moves the dot up by 44.7 and the negative side moves it right by 14.9.
    const auto dot = rig.centre() + juce::Point<float> (14.9f, -44.7f);
    EXPECT_GT (pixel (rig.render(), dot).getBlue(), pixel (empty, dot).getBlue() + 20);

    // Each decay multiplies the brightness by 0.95. After 58 of them 0.0510 is left, just enough
    // to be drawn; the 59th gives 0.0485, and the point disappears.
    for (int tick = 0; tick < 58; ++tick)
        goniometer.decay();
    EXPECT_FALSE (sameImage (rig.render(), empty)) << "0.95^58 is still above 0.05";
    goniometer.decay();
    EXPECT_TRUE (sameImage (rig.render(), empty)) << "faded below 0.05";

    // Points from a broken input and points beyond the field are left out.
    goniometer.push (std::nanf (""), std::nanf (""));
    goniometer.push (std::numeric_limits<float>::infinity(), 0.0f);
    goniometer.push (1.2f, 0.0f);
    EXPECT_TRUE (sameImage (rig.render(), empty));

    // This point was visible earlier in the test, so an empty picture now can only come from the
    // switch.
    goniometer.push (0.3f, -0.05f);
    goniometer.enabled = false;
    EXPECT_TRUE (sameImage (rig.render(), empty));
}

TEST (PannerPainting, OffGroupsLeaveTheFieldForTheRingAndReadOffInTheLegend)
{
    PannerRig rig;
    const auto l = rig.positionOf (0);
    const auto row = rig.panner.legendRows()[0].bounds;
    const auto swatchCentre = juce::Point<float> (row.getX() + 9.0f, row.getCentreY());

    // L's off dot lies here. The picture taken while L is on shows the bare zone at this point and
    // serves as the base for blending below.
    const auto ringRight = rig.centre() + juce::Point<float> (9.0f, 0.0f);

    const auto on = rig.render();
    EXPECT_TRUE (near (pixel (on, l + juce::Point<float> (0.0f, 9.0f)), orvane::r4::lr, 2));
    EXPECT_TRUE (near (pixel (on, swatchCentre), orvane::r4::lr, 3)) << "filled swatch";

    rig.panner.setWeight ("L/R", 0.0f);
    const auto off = rig.render();
    // The wide tolerance of 60 makes the check strict: the old place may not even resemble the
    // group's colour.
    EXPECT_FALSE (near (pixel (off, l + juce::Point<float> (0.0f, 9.0f)), orvane::r4::lr, 60));
    EXPECT_TRUE (near (pixel (off, swatchCentre), PannerRig::backdrop, 6)) << "hollow swatch";

    // L first on the ring, right of the centre, faint until it is the focus.
    const auto faint = pixel (on, ringRight).overlaidWith (orvane::r4::lr.withAlpha ((juce::uint8) 0x73));
    EXPECT_TRUE (near (pixel (off, ringRight), faint, 3));

    rig.move (ringRight);
    ASSERT_EQ (rig.panner.getHoverIndex(), 0);
    const auto lit = pixel (on, ringRight).overlaidWith (orvane::r4::lr.withAlpha ((juce::uint8) 0xf2));
    EXPECT_TRUE (near (pixel (rig.render(), ringRight), lit, 3));
}

// A tick's repaints keep their borders out of the overlay's footprint, so a pixel the overlay
// draws outside it would be cut by a border and rounded differently from a full paint.
TEST (PannerPainting, OverlayFootprintHoldsEveryPixelTheOverlayDraws)
{
    const auto lightMeters = [] (PannerRig& rig)
    {
        // Levels rise from 0.2 for the first source to 0.86 for the twelfth, so the halos differ.
        // They are stepped only after the levels have been fed in.
        for (size_t i = 0; i < 12; ++i)
            for (int tick = 0; tick < 10; ++tick)
                rig.panner.setSourceLevel (rig.source ((int) i).name, 0.2f + 0.06f * (float) i);
        rig.stepHalos();
    };

    const struct
    {
        const char* what;
        std::function<void (PannerRig&)> setUp;
    } scenes[] = {
        { "meters lit", lightMeters },
        { "a source hovered: focus line and bubble",
          [&] (PannerRig& rig)
          {
              lightMeters (rig);
              rig.move (rig.positionOf (4));
          } },
        { "a bubble under its source, near the top",
          [] (PannerRig& rig)
          {
              // 10 degrees at full level, the position that forces the bubble below its source.
              rig.panner.setCorrelation ("L/R", 17.0f / 18.0f);
              rig.panner.setWeight ("L/R", 1.0f);
              rig.move (rig.positionOf (1));
          } },
        { "groups off, an off dot hovered",
          [] (PannerRig& rig)
          {
              rig.panner.setWeight ("C", 0.0f);
              rig.panner.setWeight ("Ltb/Rtb", 0.0f);
              rig.move (rig.panner.offDotPos (2));
          } },
        { "a legend row hovered",
          [] (PannerRig& rig)
          {
              rig.move (rig.panner.legendRows()[3].bounds.getCentre());
          } },
    };

    // Each pairing of scene and scale gets its own rig, so no hover or level carries over. The
    // scale of 1.5 matters because pixel edges then fall between whole units.
    for (const auto& scene : scenes)
        for (const auto scale : { 1.0f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (scene.what) + " at scale " + juce::String (scale));
            PannerRig rig;
            scene.setUp (rig);

            orvane::PannerPainter painter;
            // The image starts fully transparent, so a pixel with any alpha must have been drawn
            // by the overlay.
            juce::Image overlay (juce::Image::ARGB, juce::roundToInt ((float) rig.panner.getWidth() * scale),
                                 juce::roundToInt ((float) rig.panner.getHeight() * scale), true,
                                 juce::SoftwareImageType());
            {
                // The inner block ends the Graphics object before the pixels are read.
                juce::Graphics g (overlay);
                g.addTransform (juce::AffineTransform::scale (scale));
                painter.paintOverlay (g, rig.panner);
            }
            orvane::PannerPainter::OverlayFootprint footprint;
            painter.overlayFootprint (rig.panner, footprint);

            int drawn = 0, outside = 0;
            for (int y = 0; y < overlay.getHeight(); ++y)
                for (int x = 0; x < overlay.getWidth(); ++x)
                {
                    if (overlay.getPixelAt (x, y).getAlpha() == 0)
                        continue;
                    ++drawn;
                    // The footprint is in panner units, so the pixel is scaled back. At 1.5, pixel
                    // 3 covers 2.0 to 2.67.
                    const juce::Rectangle<float> area ((float) x / scale, (float) y / scale, 1.0f / scale,
                                                       1.0f / scale);
                    // A partial overlap with one box is enough; a pixel counts as outside only
                    // when it meets none of them.
                    if (std::none_of (footprint.boxes.begin(), footprint.boxes.end(),
                                      [&] (const auto& box) { return box.intersects (area); }))
                        ++outside;
                }
            // Without this, an overlay that drew nothing would pass the check below.
            EXPECT_GT (drawn, 1000);
            EXPECT_EQ (outside, 0);
        }
}

TEST (PannerPictures, TypicalScenesAreWrittenForReview)
{
    constexpr float kEditorScale = 1.2f;

    struct Scene
    {
        const char* file;
        std::function<void (PannerRig&)> setUp;
    };

    const auto withMeters = [] (PannerRig& rig)
    {
        // One peak per source, in source order; the louder ones come first so that halo sizes vary
        // across the picture.
        const float peaks[] = { 0.5f, 0.45f, 0.7f, 0.3f, 0.2f, 0.25f, 0.08f, 0.1f, 0.04f, 0.05f, 0.02f, 0.03f };

        for (size_t i = 0; i < 12; ++i)
            for (int tick = 0; tick < 10; ++tick)
                rig.panner.setSourceLevel (rig.source ((int) i).name, peaks[i]);
        rig.stepHalos();

        fillGoniometer (rig.panner);
    };

    const Scene scenes[] = {
        { "panner-initial.png",
          [] (PannerRig&) {
          } },
        { "panner-playing-hover-ls.png",
          [&] (PannerRig& rig)
          {
              withMeters (rig);
              // These weights stand for -6, -9 and -12 dB: 64 / 70 is (-6 + 70) / 70, and so on.
              // The three groups therefore lie at different distances.
              rig.panner.setWeight ("L/R", 64.0f / 70.0f);
              rig.panner.setWeight ("C", 61.0f / 70.0f);
              rig.panner.setWeight ("Ls/Rs", 58.0f / 70.0f);
              rig.panner.setCorrelation ("Ltf/Rtf", 0.7f);
              rig.move (rig.positionOf (4));
          } },
        { "panner-legend-hover.png",
          [&] (PannerRig& rig)
          {
              withMeters (rig);
              rig.move (rig.panner.legendRows()[3].bounds.getCentre());
          } },
        { "panner-drag-off-source.png",
          [] (PannerRig& rig)
          {
              rig.panner.setWeight ("C", 0.0f);
              rig.panner.setWeight ("Ltb/Rtb", 0.0f);
              rig.panner.setWeight ("Lrs/Rrs", 0.0f);
              // The press is not released, so the picture is taken during the drag, with the
              // centre zone tinted.
              rig.press (rig.panner.offDotPos (2));
          } },
        { "panner-top-bubble.png",
          [&] (PannerRig& rig)
          {
              withMeters (rig);
              rig.panner.setCorrelation ("L/R", 17.0f / 18.0f);
              rig.panner.setWeight ("L/R", 1.0f);
              rig.move (rig.positionOf (1));
          } },
    };

    const auto folder = testOutputFolder();
    // Succeeds as well when the folder already exists, so repeated runs work.
    ASSERT_TRUE (folder.createDirectory());

    for (const auto& scene : scenes)
    {
        SCOPED_TRACE (scene.file);
        PannerRig rig;
        scene.setUp (rig);
        const auto image = rig.render (kEditorScale);

        ASSERT_TRUE (writeTestPicture (image, scene.file));
        // A coarse check that the file has real content. The look of the scenes is not compared
        // with anything here.
        EXPECT_GT (folder.getChildFile (scene.file).getSize(), 20000);
    }
}
