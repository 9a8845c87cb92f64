// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusyPanner.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "editor/EditorInternals.h"
#include "processor/ProcessorInternals.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace
{
/** A processor whose every speaker pair is on, with the editor open on it,
    the panner's meters lit and its goniometer ring full. */
struct BusyEditor
{
    BusyEditor()
    {
        processor.prepareToPlay (48000.0, 512);
        for (const char* id : orvane::kWeightIds)
            processor.setJuceParam (id, -6.0f);

        editor = std::make_unique<orvane::HalcyraAudioProcessorEditor> (processor);
        editor->timerCallback();

        makeBusy (orvane::EditorInternals::panner (*editor));
    }

    orvane::SimpleGainAudioProcessor processor;
    std::unique_ptr<orvane::HalcyraAudioProcessorEditor> editor;
};

/** One whole frame of the window, every child included, into a software image. */
void paintEditorFrame (benchmark::State& state)
{
    BusyEditor busy;
    auto& editor = *busy.editor;
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (400, 300));
    }
}

/** One timer tick right after every parameter has changed, so that every
    control, label and the panner are brought up to date. */
void timerTickAfterEveryParameterChanged (benchmark::State& state)
{
    BusyEditor busy;
    auto& params = busy.processor.getParameters();
    bool flip = false;

    for (auto _ : state)
    {
        state.PauseTiming();
        flip = !flip;
        for (auto* p : params)
            p->setValue (flip ? 0.3f : 0.7f);
        state.ResumeTiming();

        busy.editor->timerCallback();
    }
}

/** Ticks of the open window while audio plays, as the window's peer runs them: the timers,
    then the areas each tick asked for cleared and painted into the window's image.
    `beforeTick` adds what else reaches the window at every tick. */
void tickWhilePlaying (benchmark::State& state, BusyEditor& busy, const std::function<void (int tick)>& beforeTick)
{
    auto& editor = *busy.editor;
    auto& panner = orvane::EditorInternals::panner (editor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
    }

    // A tone in the middle with a little noise at the sides, at the rate the window pulls it.
    constexpr int kPointsPerTick = 800;
    juce::Random random (3);
    double phase = 0.0;

    int tick = 0;
    for (auto _ : state)
    {
        beforeTick (tick++);
        for (int i = 0; i < kPointsPerTick; ++i, phase += 0.0288)
        {
            const auto mid = 0.4f * (float) std::sin (phase), side = 0.05f * (random.nextFloat() - 0.5f);
            busy.processor.scopeRing().push (mid + side, mid - side);
        }
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            orvane::ProcessorInternals::speakerLevel (busy.processor, k) = 0.35f + 0.05f * random.nextFloat();

        editor.timerCallback();

        juce::RectangleList<int> areas;
        for (const auto& area : panner.getTickRepaints())
            areas.add (editor.getLocalArea (&panner, area.toFloat()).getSmallestIntegerContainer());
        for (const auto& area : areas)
            image.clear (area);
        juce::Graphics g (image);
        g.reduceClipRegion (areas);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (400, 300));
    }
}

void tickWithAudioPlaying (benchmark::State& state)
{
    BusyEditor busy;
    tickWhilePlaying (state, busy, [] (int) {});
}

/** As above in Spectral mode, with the spectral view's source swinging from hard left to the
    centre at every frame: every halo step changes the view and draws the field again. */
void tickWithTheSteeringViewMoving (benchmark::State& state)
{
    BusyEditor busy;
    busy.processor.setJuceParam ("upmix_mode", 1.0f);
    busy.editor->timerCallback();
    auto& view = orvane::EditorInternals::panner (*busy.editor).spectralView;

    orvane::DirectionEnergy left, centre;
    for (int band = 0; band < orvane::DirectionEnergy::kBands; ++band)
    {
        left.direct[band][0] = 1.0f;
        centre.direct[band][orvane::DirectionEnergy::kCells / 2] = 1.0f;
    }
    left.directTotal = centre.directTotal = 3.0f;
    left.ambientTotal = centre.ambientTotal = left.ambientByPair[0] = centre.ambientByPair[0] = 0.5f;

    tickWhilePlaying (state, busy, [&] (int tick) { view.take (tick % 4 < 2 ? left : centre); });
}
} // namespace

BENCHMARK (paintEditorFrame)->Unit (benchmark::kMillisecond);
BENCHMARK (timerTickAfterEveryParameterChanged)->Unit (benchmark::kMicrosecond);
BENCHMARK (tickWithAudioPlaying)->Unit (benchmark::kMicrosecond);
BENCHMARK (tickWithTheSteeringViewMoving)->Unit (benchmark::kMicrosecond);
