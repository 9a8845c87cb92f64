// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "output/OutputLayout.h"

#include <juce_core/juce_core.h>

#include <ebur128.h>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace orvane::cli
{
/** EBU R 128 loudness of one signal through libebur128, with each channel
    weighted by its speaker position as ITU-R BS.1770-4 asks. */
class LoudnessMeter
{
public:
    /** What a meter can measure: everything, or only the integrated loudness, which is cheaper. */
    enum class Scope
    {
        full,
        integratedOnly
    };

    /** Measured figures; empty where the signal is too short or silent to measure. */
    struct Figures
    {
        std::optional<double> integratedLufs, rangeLu, truePeakDbtp, maxMomentaryLufs, maxShortTermLufs;
    };

    /** A stereo input (L, R), or a mono one counted on both speakers as it is played. */
    static LoudnessMeter forInput (int inputChannels, double sampleRate, Scope scope);

    /** The file channels of a layout; LFE left out, side surrounds +1.5 dB. */
    static LoudnessMeter forLayout (const OutputLayout& layout, double sampleRate, Scope scope);

    /** Two channels at +-30 degrees, as the fold-down is heard. */
    static LoudnessMeter forStereo (double sampleRate, Scope scope);

    LoudnessMeter (LoudnessMeter&& other) noexcept;
    LoudnessMeter& operator= (LoudnessMeter&&) = delete;
    ~LoudnessMeter();

    /** One block, a pointer per channel. */
    void add (const float* const* channels, int numSamples);

    Figures figures() const;

    /** The figures as a JSON object, null where not measured. */
    static juce::var json (const Figures& figures);

private:
    LoudnessMeter (const std::vector<int>& channelTypes, double sampleRate, Scope scope);
    void addFrames (const float* const* channels, int offset, int numSamples);
    void addBlockEnergy();

    static constexpr int kMomentaryBlocks = 4, kShortTermBlocks = 30; // of 100 ms

    ebur128_state* state = nullptr;
    Scope scope;
    int numChannels = 0;
    juce::int64 framesPerUpdate = 0, framesToUpdate = 0, frames = 0, blocks = 0;
    std::array<double, kShortTermBlocks> blockEnergies {}; // mean squares of the last 3 s, as a ring
    double maxMomentary = -HUGE_VAL, maxShortTerm = -HUGE_VAL;
    std::vector<float> interleaved;
};
} // namespace orvane::cli
