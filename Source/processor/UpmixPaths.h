// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UpmixEngine.h"

#include "steered/SteeredUpmix.h"

#include <vector>

namespace orvane
{
/** The two upmixes, the matrix and the spectral path, behind one lifecycle, and the switch
    between them.

    Every block plays the path in `path`. After prepare() or reset() the next block plays it
    at once and alone, from silence: reset() clears every filter, the spectral path's frames
    and its delay lines, and ends a fade under way. When `path` changes, the path being left
    keeps playing while the other starts from silence: the matrix is ready at once, the
    spectral path once its delay has filled, latency() samples later; the output then fades
    to the new path over 20 ms. Leaving the spectral path fades at once. latency() is always
    that of the path in `path`, so an owner that tells the host before it sets `path` keeps
    the two in step. prepare() allocates all that either path needs; process() allocates,
    locks and calls nothing at any block size. */
class UpmixPaths
{
public:
    enum class Path
    {
        Matrix,
        Spectral
    };

    /** The matrix's settings and gains, which the spectral path follows too. The owner writes
        the inputs and calls engine.computeTargets() when one of them changed. */
    UpmixEngine engine;

    /** The path to play. */
    Path path = Path::Matrix;

    /** Allocates both paths for blocks of up to maximumBlockSize (longer ones are split) and resets. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** Silences both paths; the next block plays `path` alone. The gains keep gliding where they were. */
    void reset() noexcept;

    /** Ends every glide at its target: the first block of a session starts at the settings it sees. */
    void snapToTargets() noexcept;

    /** Renders numSamples into speakers[0..11]; a null input reads as silence. */
    void process (const float* left, const float* right, float* const* speakers, int numSamples) noexcept;

    /** The delay of the output against the input once `path` plays alone, in samples. */
    int latency() const noexcept { return latencyOf (path); }
    int latencyOf (Path p) const noexcept { return p == Path::Spectral ? std::max (0, spectral.latency()) : 0; }

    /** How long a path rings on after its latency once its input falls silent, in seconds. */
    double tailSecondsOf (Path p) const noexcept;

    /** Whether the spectral path ran in the last block: alone, filling its delay or in a fade. */
    bool spectralRuns() const noexcept { return spectralRunning; }

    /** The spectral path's last frame, for the editor's view, and how many frames it has made. */
    const DirectionEnergy& spectralEnergy() const noexcept { return spectral.lastFrameEnergy(); }
    std::uint32_t spectralFrames() const noexcept { return spectral.framesTallied(); }

    /** How long a switch fades from one path to the other. */
    static constexpr double kCrossfadeSeconds = 0.02;

    /** How long the gains take to glide to a new target (the time constant). */
    static constexpr double kGlideSeconds = 0.01;

private:
    void follow() noexcept;
    void renderSpectral (const float* left, const float* right, float* const* speakers, int n) noexcept;
    void fadeToSpectral (float* const* speakers, int n) noexcept;

    SteeredUpmix spectral; // its LFE crossover its own, in its frames
    int chunk = 1; // the longest run the buffers below hold
    std::vector<std::vector<float>> spectralBuffers; // its output during a fade
    std::vector<float> fadeRamp;

    bool startPending = true, spectralRunning = false, matrixRunning = true;
    int spectralWarmup = 0;
    float blend = 0.0f, blendStep = 1.0f; // 0 is the matrix, 1 the spectral path
};
} // namespace orvane
