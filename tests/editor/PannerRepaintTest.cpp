// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"
#include "SyntheticMouse.h"
#include "processor/ProcessorInternals.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using orvane::EditorInternals;

/** A window's picture kept the way the screen keeps it: only what is asked to be
    repainted is painted again, the rest stays from before. `scale` is its pixels per point. */
struct Screen
{
    Screen (orvane::HalcyraAudioProcessorEditor& e, float s) : editor (e), scale (s), picture (snapshot()) {}

    juce::Image snapshot() { return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale); }

    void repaint (juce::Rectangle<int> area)
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, true);
    }

    /** What a tick of the panner asked for, converted to the window's pixels as the framework
        converts it, and painted in one go under the whole list as the window's peer paints it. */
    void repaintTick()
    {
        auto& panner = EditorInternals::panner (editor);
        juce::RectangleList<int> areas;
        for (const auto& area : panner.getTickRepaints())
            areas.add (editor.getLocalArea (&panner, area.getIntersection (panner.getLocalBounds()).toFloat())
                           .getSmallestIntegerContainer());
        if (areas.isEmpty())
            return;

        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (areas);
        editor.paintEntireComponent (g, true);
    }

    /** The largest difference in any colour channel from the same state painted from scratch. */
    int differenceFromFullPaint()
    {
        EditorInternals::setBackdropCaching (editor, false);
        const auto reference = snapshot();
        EditorInternals::setBackdropCaching (editor, true);

        const juce::Image::BitmapData a (picture, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);
        int worst = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
                worst = std::max ({ worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                    std::abs (p.getBlue() - q.getBlue()) });
            }
        return worst;
    }

    orvane::HalcyraAudioProcessorEditor& editor;
    float scale;
    juce::Image picture;
};

/** Points around the centre, or with `spread` scattered over the field, under sources and arcs. */
void publishPoints (orvane::SimpleGainAudioProcessor& p, int count, juce::Random& random, float spread = 0.0f)
{
    for (int i = 0; i < count; ++i)
    {
        const auto mid = (0.5f + spread) * (random.nextFloat() - 0.5f);
        const auto side = (0.2f + spread) * (random.nextFloat() - 0.5f);
        p.scopeRing().push (mid + side, mid - side);
    }
}
} // namespace

// On a plain screen and on ones with two and one and a half pixels per point.
class PannerRepaint : public testing::TestWithParam<float>
{
};

INSTANTIATE_TEST_SUITE_P (PixelScales, PannerRepaint, testing::Values (1.0f, 2.0f, 1.5f));

TEST_P (PannerRepaint, EveryTickShowsWhatAFullPaintWouldDraw)
{
    EditorRig rig;
    auto& editor = *rig.editor;
    auto& panner = EditorInternals::panner (editor);
    Screen screen (editor, GetParam());
    juce::Random random (7);

    const auto level = [&] (int speaker, float value)
    {
        orvane::ProcessorInternals::speakerLevel (rig.processor, speaker) = value;
    };
    const auto source = [&] (const char* name)
    {
        return rig.sourcePosition (name);
    };

    // Each step changes the state, then one tick of the editor and one of the panner run. Steps that
    // are user actions or parameter changes repaint whole components, as they always have; the
    // ticks repaint only what they report.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool repaintsAll;
    };

    const Step steps[] = {
        { "points arrive", [&] { publishPoints (rig.processor, 200, random); }, false },
        { "more points, meters rise",
          [&]
          {
              publishPoints (rig.processor, 60, random);
              level (0, 0.9f);
              level (4, 0.4f);
              level (9, 0.7f);
          },
          false },
        { "points decay, meters fall",
          [&]
          {
              level (0, 0.0f);
              level (4, 0.0f);
              level (9, 0.0f);
          },
          false },
        { "decay", [] {}, false },
        { "points and a full-scale meter",
          [&]
          {
              publishPoints (rig.processor, 40, random);
              level (2, 2.0f);
          },
          false },
        { "points all over the field, under lit halos",
          [&]
          {
              publishPoints (rig.processor, 200, random, 1.2f);
              for (int k = 0; k < 12; ++k)
                  level (k, 0.8f);
          },
          false },
        { "and again", [&] { publishPoints (rig.processor, 200, random, 1.2f); }, false },
        { "hover over a source", [&] { panner.mouseMove (mouseEventAt (panner, source ("Ls"))); }, true },
        { "drag a source",
          [&]
          {
              panner.mouseDown (mouseEventAt (panner, source ("Ls")));
              panner.mouseDrag (mouseEventAt (panner, source ("Ls") + juce::Point<float> (-12.0f, 20.0f)));
          },
          true },
        { "ticks during the drag",
          [&]
          {
              publishPoints (rig.processor, 30, random);
              level (5, 0.6f);
          },
          false },
        { "release", [&] { panner.mouseUp (mouseEventAt (panner, source ("Ls"))); }, true },
        { "legend click switches a group off",
          [&]
          {
              const auto row = panner.legendRows()[2].bounds.getCentre();
              panner.mouseDown (mouseEventAt (panner, row));
              panner.mouseUp (mouseEventAt (panner, row));
              panner.mouseExit (mouseEventAt (panner, row));
          },
          true },
        { "drag the off source's dot",
          [&]
          {
              const auto dot = panner.offDotPos (4);
              panner.mouseDown (mouseEventAt (panner, dot));
              panner.mouseDrag (mouseEventAt (panner, dot + juce::Point<float> (0.0f, -30.0f)));
          },
          true },
        { "ticks while the centre zone is tinted", [&] { publishPoints (rig.processor, 20, random); }, false },
        { "let go", [&] { panner.mouseUp (mouseEventAt (panner, panner.offDotPos (4))); }, true },
        { "meters off",
          [&]
          {
              EditorInternals::metersToggle (editor).setToggleState (false, juce::sendNotificationSync);
              level (1, 0.8f);
          },
          true },
        { "meters off, levels move", [&] { level (1, 0.3f); }, false },
        { "meters on",
          [&] { EditorInternals::metersToggle (editor).setToggleState (true, juce::sendNotificationSync); }, true },
        { "goniometer off",
          [&] { EditorInternals::goniometerToggle (editor).setToggleState (false, juce::sendNotificationSync); },
          true },
        { "goniometer on",
          [&]
          {
              EditorInternals::goniometerToggle (editor).setToggleState (true, juce::sendNotificationSync);
              publishPoints (rig.processor, 50, random);
          },
          true },
        { "host changes a pair", [&] { rig.automate ("Correl-LsRs", 0.6f); }, true },
        { "layout changes to 5.1",
          [&]
          {
              juce::AudioProcessor::BusesLayout layout;
              layout.inputBuses.add (juce::AudioChannelSet::stereo());
              layout.outputBuses.add (juce::AudioChannelSet::create5point1());
              rig.processor.setBusesLayout (layout);
          },
          true },
        { "settling", [] {}, false },
    };

    for (const auto& step : steps)
    {
        step.change();
        rig.tick();
        panner.timerCallback();

        if (step.repaintsAll)
            screen.repaint (editor.getLocalBounds());
        else
            screen.repaintTick();

        EXPECT_LE (screen.differenceFromFullPaint(), 1) << step.what;
    }

    // Sixty quiet ticks later everything has decayed: nothing moves, nothing is repainted.
    for (int i = 0; i < 80; ++i)
    {
        level (i % 12, 0.0f);
        rig.tick();
        panner.timerCallback();
        screen.repaintTick();
    }
    EXPECT_LE (screen.differenceFromFullPaint(), 1) << "after the decay";
    rig.tick();
    panner.timerCallback();
    EXPECT_TRUE (panner.getTickRepaints().isEmpty()) << "a still panner repaints nothing";
}
