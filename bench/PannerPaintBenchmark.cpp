// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusyPanner.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float kEditorScale = 1.2f;

/** One frame of the panner as the editor shows it: every source on with its
    halo, the goniometer ring full and bright, a source hovered so the bubble
    and the focus line are drawn, into a software image at the editor's scale. */
void paintFrame (benchmark::State& state)
{
    orvane::PannerComponent panner;
    panner.setSize (724, 448);

    makeBusy (panner);

    const auto hovered = panner.geometry().positionOf (panner.getSources()[4]);
    const auto now = juce::Time::getCurrentTime();
    panner.mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(),
                        hovered,
                        {},
                        juce::MouseInputSource::defaultPressure,
                        juce::MouseInputSource::defaultOrientation,
                        juce::MouseInputSource::defaultRotation,
                        juce::MouseInputSource::defaultTiltX,
                        juce::MouseInputSource::defaultTiltY,
                        &panner,
                        &panner,
                        now,
                        hovered,
                        now,
                        1,
                        false });

    // Blending costs the same whatever lies underneath, so the backdrop is filled once.
    juce::Image image (juce::Image::ARGB, juce::roundToInt (724 * kEditorScale), juce::roundToInt (448 * kEditorScale),
                       true, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0xff1a1a1d));

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (kEditorScale));
        panner.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (400, 300));
    }
}
} // namespace

BENCHMARK (paintFrame)->Unit (benchmark::kMillisecond);
