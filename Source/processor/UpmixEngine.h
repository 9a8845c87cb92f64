// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FilterSections.h"
#include "SpeakerLayout.h"

namespace orvane
{
/** Turns the upmix settings into per-speaker gains and renders the twelve
    speaker signals from a stereo input, with the LFE crossover.

    A plain structure: the processor writes the input fields, calls
    computeTargets() when one of them changed, designCrossover() once per block
    and render() for the samples. Nothing here allocates, locks or knows JUCE. */
struct UpmixEngine
{
    /** One virtual source of a bus: its azimuth (negative is left) and level. */
    struct Out
    {
        double azimuth = 0.0;
        double gainDb = -70.0;
    };

    /** Everything the renderer needs per sample; glided field by field. */
    struct Gains
    {
        double gainL[kNumSpeakers] {};
        double gainR[kNumSpeakers] {};
        double keep = 0.0;
        double mainDry = 0.0;
        double mainHighPass = 0.0;
        double mainAllPass = 0.0;
        double keepDry = 0.0;
        double keepAllPass = 0.0;
        double lfe = 0.0;
    };

    Gains target;
    Gains current;

    ThirdOrderFilter highPassLeft, highPassRight, lowPassMono;
    Biquad allPassLeft, allPassRight;

    int layout = Layout714;
    float correlLR = 0.5f;
    float weightLR = 0.0f;
    float weightC = -6.0f;
    float correlLsRs = 0.65f;
    float weightLsRs = -12.0f;
    float correlLrsRrs = 0.8f;
    float weightLrsRrs = -24.0f;
    float correlLtfRtf = 0.35f;
    float weightLtfRtf = -18.0f;
    float correlLtbRtb = 0.75f;
    float weightLtbRtb = -24.0f;
    float ambiance = 0.5f;
    float heightDb = 0.0f;
    bool keepLR = false;
    int lfeMode = 0;
    float lfeFreq = 80.0f;
    float lfeGainDb = -10.0f;

    double sampleRate = 48000.0;
    double smoothing = 0.002;
    double designedCutoff = -1.0;

    /** Recomputes every field of `target` from the inputs. */
    void computeTargets() noexcept;

    /** Gains of one bus of at most eight sources, written to `target` at `speakers[i]`. */
    void computeBus (const Out* sources, int count, const int* speakers, double busGain, double midScale,
                     double sideScale) noexcept;

    /** Redesigns the crossover when the effective cutoff changed; keeps the filter states. */
    void designCrossover() noexcept;

    /** Renders numSamples into speakers[0..11]; a null input reads as silence. */
    void render (const float* left, const float* right, float* const* speakers, int numSamples) noexcept;

    /** The crossover's cutoff for lfeFreq, kept inside what the sample rate can design. */
    double effectiveCutoff() const noexcept;

    /** How long the crossover rings on once its input falls silent: its slowest poles' fall
        by kRingDepthDb at the effective cutoff. */
    double ringSeconds() const noexcept;

    /** Clears every filter state and forces a new design. */
    void resetFilters() noexcept;

    static constexpr int kMaxBusSources = 8;

    /** Scales L + R before the LFE's low-pass. */
    static constexpr double kMonoSumScale = 0.70710678;

    /** Largest |target - current| below which a glide counts as finished and
        snaps; far below anything audible, so the output is unchanged. */
    static constexpr double kSettledDifference = 1.0e-9;

    /** How far a ring falls before it counts as over: below the floor of a 16-bit file. */
    static constexpr double kRingDepthDb = 120.0;

private:
    /** One sample through the filters, mixed by the current crossover weights. */
    struct CrossoverSample
    {
        double mainLeft, mainRight, keptLeft, keptRight, lowPassed;
    };
    inline CrossoverSample crossover (double inL, double inR) noexcept;

    void renderGliding (const float* left, const float* right, float* const* speakers, int start, int end) noexcept;
    void renderSettled (const float* left, const float* right, float* const* speakers, int start, int end) noexcept;
    bool snapIfSettled() noexcept;
    void resetNonFiniteFilters() noexcept;
};
} // namespace orvane
