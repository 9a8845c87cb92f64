// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorInternals.h"
#include "EditorRig.h"
#include "SyntheticMouse.h"
#include "processor/ProcessorInternals.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

namespace
{
using orvane::EditorInternals;

/** A window's picture kept the way the screen keeps it: only what is asked to be
    repainted is painted again, the rest stays from before. */
struct Screen
{
    Screen (orvane::HalcyraAudioProcessorEditor& e, float pixelsPerPoint) : editor (e) { moveTo (pixelsPerPoint); }

    /** The window moves to a screen of another pixel scale, which paints it whole. */
    void moveTo (float pixelsPerPoint)
    {
        scale = pixelsPerPoint;
        picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    }

    void repaintAll()
    {
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale (scale));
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

    orvane::HalcyraAudioProcessorEditor& editor;
    float scale = 1.0f;
    juce::Image picture;
};

/** The largest difference in any colour channel between two pictures of one size. */
int largestDifference (const juce::Image& picture, const juce::Image& reference)
{
    if (picture.getBounds() != reference.getBounds())
        return 256;

    const juce::Image::BitmapData a (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);
    int worst = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
    {
        if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.width * a.pixelStride)) == 0)
            continue;
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto p = a.getPixelColour (x, y), q = b.getPixelColour (x, y);
            worst = std::max ({ worst, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                std::abs (p.getBlue() - q.getBlue()) });
        }
    }
    return worst;
}

/** An open editor and what its test feeds it: `random` draws its goniometer's points. */
struct Window
{
    EditorRig rig;
    juce::Random random { 7 };

    orvane::HalcyraAudioProcessorEditor& editor() { return *rig.editor; }
    orvane::PannerComponent& panner() { return EditorInternals::panner (*rig.editor); }
    juce::MouseEvent at (juce::Point<float> p) { return mouseEventAt (panner(), p); }

    void level (int speaker, float value) { orvane::ProcessorInternals::speakerLevel (rig.processor, speaker) = value; }

    /** Points around the centre, or with `spread` scattered over the field, under sources and arcs. */
    void publishPoints (int count, float spread = 0.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto mid = (0.5f + spread) * (random.nextFloat() - 0.5f);
            const auto side = (0.2f + spread) * (random.nextFloat() - 0.5f);
            rig.processor.scopeRing().push (mid + side, mid - side);
        }
    }

    /** Audio playing: points all over the field and meters on the move. */
    void play()
    {
        publishPoints (64, 1.2f);
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            level (k, 0.8f * random.nextFloat());
    }

    void silence()
    {
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            level (k, 0.0f);
    }

    /** A frame of the spectral path: a source that wanders over the stage, over a room. */
    void spectralFrame()
    {
        orvane::DirectionEnergy frame;
        for (auto& band : frame.direct)
            band[random.nextInt (orvane::DirectionEnergy::kCells)] = random.nextFloat();
        for (auto& pair : frame.ambientByPair)
            pair = 0.3f * random.nextFloat();
        frame.directTotal = 1.5f;
        frame.ambientTotal = random.nextFloat();
        panner().spectralView.take (frame);
    }
};
} // namespace

// One window keeps its cached pictures through a long session: audio wrapping the goniometer's
// ring many times, dots under the arcs, user actions, host changes, moves between screens of 2,
// 1 and 1.5 pixels per point, and the panner's bounds changing. After every tick its screen must
// equal, exactly, a second window in the same state that paints everything from scratch.
TEST (PannerRepaint, EveryTickShowsWhatAFullPaintWouldDraw)
{
    Window cached, reference;
    EditorInternals::setFrameCaching (reference.editor(), false);
    Screen screen (cached.editor(), 2.0f);

    // Before each of its ticks, a step changes both windows alike; then both tick. Steps that are
    // user actions, parameter changes or layout changes repaint the whole window, as they always
    // have; ticks repaint only what they report. At 32 points a tick, the audio runs wrap the
    // goniometer's ring of 512 about fourteen times.
    struct Step
    {
        const char* what;
        std::function<void (Window&)> change;
        bool repaintsAll = false;
        int ticks = 1;
        float screenScale = 0.0f; // moves the window to a screen of this scale first
    };

    const auto sourceAt = [] (Window& w, const char* name)
    {
        return w.rig.sourcePosition (name);
    };
    const auto setLayout = [] (Window& w, juce::AudioChannelSet output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (output);
        w.rig.processor.setBusesLayout (layout);
    };

    const Step steps[] = {
        { "points arrive near the centre",
          [] (Window& w)
          {
              w.publishPoints (200);
          } },
        { "audio plays: the ring wraps, dots pass under the arcs", [] (Window& w) { w.play(); }, false, 70 },
        { "meters fall",
          [] (Window& w)
          {
              w.silence();
          } },
        { "hover over a source", [&] (Window& w) { w.panner().mouseMove (w.at (sourceAt (w, "Ls"))); }, true },
        { "drag a source",
          [&] (Window& w)
          {
              w.panner().mouseDown (w.at (sourceAt (w, "Ls")));
              w.panner().mouseDrag (w.at (sourceAt (w, "Ls") + juce::Point<float> (-12.0f, 20.0f)));
          },
          true },
        { "audio during the drag", [] (Window& w) { w.play(); }, false, 20 },
        { "release", [&] (Window& w) { w.panner().mouseUp (w.at (sourceAt (w, "Ls"))); }, true },
        { "legend click switches a group off",
          [] (Window& w)
          {
              const auto row = w.panner().legendRows()[2].bounds.getCentre();
              w.panner().mouseDown (w.at (row));
              w.panner().mouseUp (w.at (row));
              w.panner().mouseExit (w.at (row));
          },
          true },
        { "drag the off source's dot",
          [] (Window& w)
          {
              const auto dot = w.panner().offDotPos (4);
              w.panner().mouseDown (w.at (dot));
              w.panner().mouseDrag (w.at (dot + juce::Point<float> (0.0f, -30.0f)));
          },
          true },
        { "audio while the centre zone is tinted", [] (Window& w) { w.play(); }, false, 20 },
        { "let go", [] (Window& w) { w.panner().mouseUp (w.at (w.panner().offDotPos (4))); }, true },
        { "audio on a screen of 1 pixel per point", [] (Window& w) { w.play(); }, false, 20, 1.0f },
        { "meters off",
          [] (Window& w)
          { EditorInternals::metersToggle (w.editor()).setToggleState (false, juce::sendNotificationSync); },
          true },
        { "meters off, audio plays", [] (Window& w) { w.play(); }, false, 10 },
        { "meters on",
          [] (Window& w)
          { EditorInternals::metersToggle (w.editor()).setToggleState (true, juce::sendNotificationSync); },
          true },
        { "goniometer off",
          [] (Window& w)
          { EditorInternals::goniometerToggle (w.editor()).setToggleState (false, juce::sendNotificationSync); },
          true },
        { "goniometer on",
          [] (Window& w)
          { EditorInternals::goniometerToggle (w.editor()).setToggleState (true, juce::sendNotificationSync); },
          true },
        { "the panner moves within the window",
          [] (Window& w) { w.panner().setBounds (w.panner().getBounds().translated (6, 4)); }, true },
        { "audio after the move", [] (Window& w) { w.play(); }, false, 30 },
        { "audio on a screen of 1.5 pixels per point", [] (Window& w) { w.play(); }, false, 30, 1.5f },
        { "Spectral mode", [] (Window& w) { w.rig.automate ("upmix_mode", 1.0f); }, true },
        { "the spectral view moves under the dots",
          [] (Window& w)
          {
              w.play();
              w.spectralFrame();
          },
          false, 40 },
        { "Matrix mode", [] (Window& w) { w.rig.automate ("upmix_mode", 0.0f); }, true },
        { "the spectral view goes", [] (Window& w) { w.play(); }, false, 4 },
        { "host changes a pair", [] (Window& w) { w.rig.automate ("Correl-LsRs", 0.6f); }, true },
        { "audio under the new arcs", [] (Window& w) { w.play(); }, false, 30 },
        { "layout changes to 5.1", [&] (Window& w) { setLayout (w, juce::AudioChannelSet::create5point1()); }, true },
        { "audio stops",
          [] (Window& w)
          {
              w.silence();
          } },
        { "decay", [] (Window&) {}, false, 80 },
    };

    for (const auto& step : steps)
    {
        if (step.screenScale > 0.0f)
            screen.moveTo (step.screenScale);

        for (int tick = 1; tick <= step.ticks; ++tick)
        {
            for (auto* w : { &cached, &reference })
            {
                step.change (*w);
                w->rig.tick();
            }

            if (step.repaintsAll)
                screen.repaintAll();
            else
                screen.repaintTick();

            const auto full =
                reference.editor().createComponentSnapshot (reference.editor().getLocalBounds(), true, screen.scale);
            ASSERT_EQ (largestDifference (screen.picture, full), 0) << step.what << ", tick " << tick;
        }
    }

    cached.rig.tick();
    EXPECT_TRUE (cached.panner().getTickRepaints().isEmpty()) << "a still panner repaints nothing";
}
