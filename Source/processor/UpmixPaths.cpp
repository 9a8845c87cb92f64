// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpmixPaths.h"

#include "Level.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
/** The spectral upmix's settings from the matrix engine's effective inputs. */
SteeredUpmix::Settings spectralSettingsOf (const UpmixEngine& e) noexcept
{
    SteeredUpmix::Settings s;
    const double height = level::gainOf (e.heightDb);
    s.layout = e.layout;
    s.frontGain = level::gainOf (e.weightLR);
    s.centreShare = level::gainOf (e.weightC);
    s.pairGain[SteeredUpmix::SidePair] = level::gainOf (e.weightLsRs);
    s.pairGain[SteeredUpmix::RearPair] = level::gainOf (e.weightLrsRrs);
    // The height gain scales the two top pairs only, on top of each pair's own weight; the side
    // and rear pairs above don't follow it.
    s.pairGain[SteeredUpmix::TopFrontPair] = level::gainOf (e.weightLtfRtf) * height;
    s.pairGain[SteeredUpmix::TopBackPair] = level::gainOf (e.weightLtbRtb) * height;
    s.pairCorrelation[SteeredUpmix::SidePair] = e.correlLsRs;
    s.pairCorrelation[SteeredUpmix::RearPair] = e.correlLrsRrs;
    s.pairCorrelation[SteeredUpmix::TopFrontPair] = e.correlLtfRtf;
    s.pairCorrelation[SteeredUpmix::TopBackPair] = e.correlLtbRtb;
    s.keepFrontAmbience = e.keepLR;
    constexpr SteeredUpmix::LowEnd byMode[] = { SteeredUpmix::LowEnd::reducedWithSub, SteeredUpmix::LowEnd::fullNoSub,
                                                SteeredUpmix::LowEnd::fullWithSub };
    // The clamp keeps the index inside the three-entry table: a mode of -1 reads as 0 and a mode
    // of 7 as 2.
    s.lowEnd = byMode[std::clamp (e.lfeMode, 0, 2)];
    s.lfeCutoff = e.effectiveCutoff();
    s.lfeGain = level::gainOf (e.lfeGainDb);
    // L/R Correlation's default, 0.5, is the input's own stage.
    s.stageWidth = 2.0 * e.correlLR;
    s.ambiance = e.ambiance;
    return s;
}

// Keeps a null input null at every chunk offset, so it still reads as silence; adding the offset
// to null would give a pointer that looks usable.
inline const float* advanced (const float* p, int by) noexcept
{
    return p != nullptr ? p + by : nullptr;
}
} // namespace

void UpmixPaths::prepare (double sampleRate, int maximumBlockSize)
{
    engine.sampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // One-pole coefficient: at 48000 Hz the time constant is 480 samples, which gives about 0.0021
    // a step.
    engine.smoothing = 1.0 - std::exp (-1.0 / (engine.sampleRate * kGlideSeconds));

    // Both paths are ready whichever plays, so a switch allocates nothing.
    spectral.prepare (engine.sampleRate);

    // At least 1, because process() advances by this amount and would never finish with 0.
    chunk = std::max (1, maximumBlockSize);
    spectralBuffers.assign (kNumSpeakers, std::vector<float> ((size_t) chunk, 0.0f));
    fadeRamp.assign ((size_t) chunk, 0.0f);
    // At 48000 Hz the fade lasts 960 samples, so each one moves the blend by about 0.00104.
    blendStep = (float) (1.0 / (kCrossfadeSeconds * engine.sampleRate));

    reset();
}

void UpmixPaths::reset() noexcept
{
    engine.resetFilters();
    spectral.reset();
    // The path is chosen by follow() in the next block, not here, so a change of path made after
    // the reset still starts without a fade.
    startPending = true;
}

void UpmixPaths::snapToTargets() noexcept
{
    engine.current = engine.target;
    spectral.snapToSettings();
}

double UpmixPaths::tailSecondsOf (Path p) const noexcept
{
    return p == Path::Spectral ? spectral.tailSamples() / engine.sampleRate : engine.ringSeconds();
}

// Settles once per block which paths run, from the path wanted and the blend the last fade left. A
// fade that ends inside a block therefore keeps both paths running until the next block.
void UpmixPaths::follow() noexcept
{
    const bool spectralWanted = path == Path::Spectral;

    if (startPending)
    {
        // Both paths were cleared: the one asked for plays alone from its first sample.
        startPending = false;
        blend = spectralWanted ? 1.0f : 0.0f;
        spectralWarmup = 0;
        spectralRunning = spectralWanted;
        matrixRunning = !spectralWanted;
        return;
    }

    // A path is needed while it is wanted or still audible: at a blend of 0.4 both run, whichever
    // way the fade goes.
    const bool needSpectral = spectralWanted || blend > 0.0f;
    const bool needMatrix = !spectralWanted || blend < 1.0f;

    // Only a path that stood idle is cleared. One wanted again in the middle of its fade-out runs
    // on, and the blend turns round from where it is.
    if (needSpectral && !spectralRunning)
    {
        spectral.reset();
        // Faded in only once real output comes out of it.
        if (blend < 1.0f)
            spectralWarmup = spectral.latency();
    }

    if (needMatrix && !matrixRunning)
    {
        // Its filters stood still while the spectral path played; the fade hides their fresh start.
        engine.resetFilters();
        engine.current = engine.target;
    }

    // Stored last, since the tests above compare against the previous block's state.
    spectralRunning = needSpectral;
    matrixRunning = needMatrix;
}

void UpmixPaths::process (const float* left, const float* right, float* const* speakers, int numSamples) noexcept
{
    follow();
    engine.designCrossover();

    if (!spectralRunning)
    {
        engine.render (left, right, speakers, numSamples);
        return;
    }

    // Split to fit the fade buffers: with a chunk of 512, 1200 samples run as 512, 512 and 176.
    for (int done = 0; done < numSamples; done += chunk)
    {
        const int n = std::min (chunk, numSamples - done);
        const float* l = advanced (left, done);
        const float* r = advanced (right, done);
        float* out[kNumSpeakers];
        for (int k = 0; k < kNumSpeakers; ++k)
            out[k] = speakers[k] + done;

        if (!matrixRunning)
        {
            renderSpectral (l, r, out, n);
            continue;
        }

        float* faded[kNumSpeakers];
        for (int k = 0; k < kNumSpeakers; ++k)
            faded[k] = spectralBuffers[(size_t) k].data();

        // The matrix renders straight into the output and the spectral path into its own buffers,
        // so the fade can mix in place.
        engine.render (l, r, out, n);
        renderSpectral (l, r, faded, n);
        fadeToSpectral (out, n);
    }
}

void UpmixPaths::renderSpectral (const float* left, const float* right, float* const* speakers, int n) noexcept
{
    spectral.settings = spectralSettingsOf (engine);
    spectral.process (left, right, speakers, n);
}

void UpmixPaths::fadeToSpectral (float* const* speakers, int n) noexcept
{
    // The ramp is worked out once for all speakers, so the blend moves one step per sample and
    // every speaker shares it. While the warm-up counts down the blend holds still; a fade back to
    // the matrix doesn't wait for it.
    const bool spectralWanted = path == Path::Spectral;
    for (int i = 0; i < n; ++i)
    {
        if (!spectralWanted)
            blend = std::max (0.0f, blend - blendStep);
        else if (spectralWarmup > 0)
            --spectralWarmup;
        else
            blend = std::min (1.0f, blend + blendStep);
        fadeRamp[(size_t) i] = blend;
    }

    for (int k = 0; k < kNumSpeakers; ++k)
    {
        // Linear mix: an output of 0.8 and a spectral sample of 0.4 at a ramp of 0.25 give 0.7.
        float* out = speakers[k];
        const float* in = spectralBuffers[(size_t) k].data();
        for (int i = 0; i < n; ++i)
            out[i] += (in[i] - out[i]) * fadeRamp[(size_t) i];
    }
}
} // namespace orvane
