// SPDX-License-Identifier: GPL-3.0-or-later
#include "../EditorRig.h"
#include "TestOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

// The spectral view as the window shows it, read from the window's snapshot: the processor runs
// the spectral path on real blocks and the window's timer carries its frames to the panner.
namespace
{
using orvane::EditorInternals;

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;
constexpr float kStageInner = 121.0f, kStageOuter = 167.0f; // within the view's stage bands

/** One stereo sample per call. */
using Signal = std::function<std::pair<float, float> (int sample)>;

struct ViewRig
{
    ViewRig()
    {
        // Halos and dots move with the audio; without them, only the view can change the picture.
        auto& e = *rig.editor;
        EditorInternals::metersToggle (e).setToggleState (false, juce::sendNotificationSync);
        EditorInternals::goniometerToggle (e).setToggleState (false, juce::sendNotificationSync);
        rig.tick();
    }

    void setSpectral (bool on)
    {
        rig.automate ("upmix_mode", on ? 1.0f : 0.0f);
        for (int i = 0; i < 4; ++i)
            rig.tick();
    }

    /** Plays `seconds` of `signal`, ticking the window's timer after every block as its 16 ms would. */
    void play (const Signal& signal, double seconds)
    {
        auto& p = rig.processor;
        juce::AudioBuffer<float> buffer (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()),
                                         kBlock);
        juce::MidiBuffer midi;
        const int blocks = (int) (seconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            for (int i = 0; i < kBlock; ++i)
            {
                const auto [l, r] = signal (played++);
                buffer.setSample (0, i, l);
                buffer.setSample (1, i, r);
            }
            p.processBlock (buffer, midi);
            rig.tick();
        }
    }

    juce::Image snapshot() { return rig.editor->createComponentSnapshot (rig.editor->getLocalBounds()); }

    orvane::PannerComponent& panner() { return EditorInternals::panner (*rig.editor); }

    /** How much brighter `lit` is than `dark` at a point of the field given by azimuth and radius. */
    float brightening (const juce::Image& lit, const juce::Image& dark, double azimuth, float radius)
    {
        const auto p =
            rig.editor->getLocalPoint (&panner(), panner().geometry().positionOf (azimuth, radius)).roundToInt();
        const auto sum = [] (juce::Colour c)
        {
            return (float) c.getRed() + c.getGreen() + c.getBlue();
        };
        return std::max (0.0f, sum (lit.getPixelAt (p.x, p.y)) - sum (dark.getPixelAt (p.x, p.y)));
    }

    /** The brightening summed over a ring sector. */
    float sector (const juce::Image& lit, const juce::Image& dark, double fromAzimuth, double toAzimuth, float inner,
                  float outer)
    {
        float total = 0.0f;
        for (double az = fromAzimuth; az <= toAzimuth; az += 0.5)
            for (float r = inner; r <= outer; r += 1.0f)
                total += brightening (lit, dark, az, r);
        return total;
    }

    /** The azimuth on the front stage where the picture brightened most. */
    double brightestAzimuth (const juce::Image& lit, const juce::Image& dark)
    {
        double best = 0.0;
        float bestSum = -1.0f;
        for (double az = -45.0; az <= 45.0; az += 0.5)
            if (const float s = sector (lit, dark, az, az, kStageInner, kStageOuter); s > bestSum)
                best = az, bestSum = s;
        return best;
    }

    EditorRig rig;
    int played = 0;
};

Signal hardLeftNoise()
{
    auto random = std::make_shared<std::mt19937> (1);
    return [random] (int)
    {
        std::normal_distribution<float> gauss (0.0f, 0.2f);
        return std::pair { gauss (*random), 0.0f };
    };
}

/** A sung vowel: a 150 Hz voice with a gentle vibrato and falling harmonics, the same in L and R. */
Signal centredVoice()
{
    auto phase = std::make_shared<double> (0.0);
    return [phase] (int n)
    {
        const double t = n / kRate;
        *phase +=
            2.0 * juce::MathConstants<double>::pi * 150.0 * (1.0 + 0.01 * std::sin (2.0 * 5.0 * 3.14159 * t)) / kRate;
        double v = 0.0;
        for (int h = 1; h <= 20; ++h)
            v += std::sin (h * *phase) / h;
        return std::pair { (float) (0.15 * v), (float) (0.15 * v) };
    };
}

Signal room()
{
    auto random = std::make_shared<std::mt19937> (2);
    return [random] (int)
    {
        std::normal_distribution<float> gauss (0.0f, 0.2f);
        const float l = gauss (*random);
        return std::pair { l, gauss (*random) };
    };
}
} // namespace

// A hard-left source lights the stage where the L/R handle says one lands, a centred voice at C,
// and in both the programme reads almost all direct.
TEST (SteeringView, ADirectSourceLightsTheStageWhereItLands)
{
    struct Case
    {
        const char* name;
        Signal signal;
        double correlation; // L/R Correlation, the stage's width
        const char* source; // whose reading says where it lands; null at C
    };
    const Case cases[] = { { "hard-left", hardLeftNoise(), 0.5, "L" },
                           { "hard-left-narrow", hardLeftNoise(), 0.25, "L" },
                           { "centred-voice", centredVoice(), 0.5, nullptr } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ViewRig view;
        view.rig.automate ("Correl-LR", (float) c.correlation);
        view.setSpectral (true);
        const auto dark = view.snapshot();
        view.play (c.signal, 1.0);
        const auto lit = view.snapshot();
        writeTestPicture (lit, juce::String ("steering-view-") + c.name + ".png");

        const double lands = c.source != nullptr ? view.panner().angleReading (view.rig.source (c.source)) : 0.0;
        EXPECT_NEAR (view.brightestAzimuth (lit, dark), lands, 4.0);
        EXPECT_GT (view.panner().spectralView.directPercent(), 90);
    }
}

// A room of independent noise in L and R lights the surround pairs' arcs and leaves the stage
// dark; switching to Matrix takes the view away, to the picture the window showed before.
TEST (SteeringView, ARoomLightsTheSurroundsAndMatrixRemovesTheView)
{
    ViewRig view;
    const auto matrix = view.snapshot();
    view.setSpectral (true);
    const auto dark = view.snapshot();
    view.play (room(), 1.0);
    const auto lit = view.snapshot();
    writeTestPicture (lit, "steering-view-room.png");

    const auto& s = view.rig.source ("Ls");
    const float r = orvane::PannerGeometry::radiusForDb (s.gainDb);
    const float surround = view.sector (lit, dark, s.azimuth - 10.0, s.azimuth + 10.0, r - 5.0f, r + 5.0f);
    const double edge = std::abs (view.rig.source ("L").azimuth);
    const float stage = view.sector (lit, dark, -edge, edge, kStageInner, kStageOuter);
    EXPECT_GT (surround, 2000.0f);
    EXPECT_LT (stage, 0.05f * surround) << "surround " << surround;
    EXPECT_LT (view.panner().spectralView.directPercent(), 20);

    // The view lies in the cached field: the window painted from scratch shows the same.
    EditorInternals::setFrameCaching (*view.rig.editor, false);
    const auto fromScratch = view.snapshot();
    EditorInternals::setFrameCaching (*view.rig.editor, true);
    EXPECT_EQ (view.sector (lit, fromScratch, -180.0, 180.0, 20.0f, 180.0f), 0.0f);
    EXPECT_EQ (view.sector (fromScratch, lit, -180.0, 180.0, 20.0f, 180.0f), 0.0f);

    view.setSpectral (false);
    view.play (room(), 0.1);
    const auto back = view.snapshot();
    writeTestPicture (back, "steering-view-matrix.png");
    EXPECT_EQ (view.sector (back, matrix, -180.0, 180.0, 20.0f, 180.0f), 0.0f);
    EXPECT_EQ (view.sector (matrix, back, -180.0, 180.0, 20.0f, 180.0f), 0.0f);
}
