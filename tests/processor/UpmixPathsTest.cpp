// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/UpmixPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using orvane::UpmixPaths;
using Path = UpmixPaths::Path;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// A fade's last step, or a glide that settles a chunk earlier, may round one float differently.
constexpr float kRounding = 1.0e-6f;

/** The paths fed from a fixed programme, one stretch at a time, keeping every output sample. */
struct PathsRun
{
    explicit PathsRun (Path path, int maximumBlock = kBlock)
    {
        paths.engine.lfeMode = 2; // the crossover, its all-pass and the LFE all play
        paths.path = path;
        paths.prepare (kRate, maximumBlock);
        paths.engine.computeTargets();
        paths.snapToTargets();
    }

    /** Noise, different in L and R, or silence once `silentFrom` is reached. */
    static float programme (int channel, std::int64_t i, std::int64_t silentFrom)
    {
        if (i >= silentFrom)
            return 0.0f;
        auto x = (std::uint32_t) (i * 2 + channel) * 2654435761u;
        x ^= x >> 15;
        x *= 2246822519u;
        x ^= x >> 13;
        return 0.5f * ((float) (x >> 8) / (float) (1u << 23) - 1.0f);
    }

    void run (int samples, int blockSize = kBlock, std::int64_t silentFrom = INT64_MAX)
    {
        std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
        std::vector<std::vector<float>> out (orvane::kNumSpeakers, std::vector<float> ((size_t) blockSize));
        float* speakers[orvane::kNumSpeakers];
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            speakers[k] = out[(size_t) k].data();

        for (int done = 0; done < samples; done += blockSize)
        {
            const int n = std::min (blockSize, samples - done);
            for (int i = 0; i < n; ++i)
            {
                left[(size_t) i] = programme (0, position + i, silentFrom);
                right[(size_t) i] = programme (1, position + i, silentFrom);
            }
            paths.process (left.data(), right.data(), speakers, n);
            for (int k = 0; k < orvane::kNumSpeakers; ++k)
                output[(size_t) k].insert (output[(size_t) k].end(), out[(size_t) k].begin(),
                                           out[(size_t) k].begin() + n);
            position += n;
        }
    }

    /** The largest |difference| from `other` over [from, to) of every speaker. */
    float largestDifference (const PathsRun& other, std::int64_t from, std::int64_t to) const
    {
        float largest = 0.0f;
        for (int k = 0; k < orvane::kNumSpeakers; ++k)
            for (auto i = from; i < to; ++i)
                largest = std::max (largest,
                                    std::abs (output[(size_t) k][(size_t) i] - other.output[(size_t) k][(size_t) i]));
        return largest;
    }

    UpmixPaths paths;
    std::vector<float> output[orvane::kNumSpeakers];
    std::int64_t position = 0;
};

TEST (UpmixPaths, ResetLeavesNothingOfTheOldProgrammeInEitherPathOrInAFade)
{
    struct Case
    {
        const char* name;
        Path before, after; // `after` is asked for just before the reset
    };
    for (const auto& c :
         { Case { "matrix", Path::Matrix, Path::Matrix }, Case { "spectral", Path::Spectral, Path::Spectral },
           Case { "into spectral", Path::Matrix, Path::Spectral },
           Case { "out of spectral", Path::Spectral, Path::Matrix } })
    {
        PathsRun run (c.before);
        run.run (48000);
        run.paths.path = c.after;
        run.run (3000); // a fade or a warm-up under way
        run.paths.reset();
        const auto silentFrom = run.position;
        run.run (9600, kBlock, silentFrom);

        float loudest = 0.0f;
        for (const auto& speaker : run.output)
            for (auto i = silentFrom; i < run.position; ++i)
                loudest = std::max (loudest, std::abs (speaker[(size_t) i]));
        EXPECT_EQ (loudest, 0.0f) << c.name;
        EXPECT_EQ (run.paths.spectralRuns(), c.after == Path::Spectral) << c.name << ": the path asked for plays alone";
    }
}

TEST (UpmixPaths, ASwitchPlaysTheOldPathUntilTheNewOneIsReadyThenFades)
{
    const int fade = (int) (UpmixPaths::kCrossfadeSeconds * kRate);
    constexpr int at = 24064;

    // Into the spectral path: the matrix alone until the spectral path's delay has filled.
    PathsRun matrix (Path::Matrix), switching (Path::Matrix);
    matrix.run (at + 8000);
    switching.run (at);
    switching.paths.path = Path::Spectral;
    const int latency = switching.paths.latency();
    EXPECT_EQ (latency, (int) orvane::SteeredUpmix::fftSizeFor (kRate) - 1) << "the new path's, from the switch on";
    switching.run (latency + fade + 4000);
    EXPECT_EQ (switching.largestDifference (matrix, at, at + latency), 0.0f);
    EXPECT_GT (switching.largestDifference (matrix, at + latency, at + latency + fade), 0.01f) << "then it fades";

    // ...after which it plays the spectral path as it would have from a start at the switch.
    PathsRun spectral (Path::Spectral);
    spectral.run (at);
    spectral.paths.reset();
    spectral.run (latency + fade + 4000);
    EXPECT_LT (switching.largestDifference (spectral, at + latency + fade, switching.position), kRounding);

    // Out of it: the fade starts at once, and the matrix plays alone 20 ms later.
    const auto back = switching.position;
    switching.paths.path = Path::Matrix;
    EXPECT_EQ (switching.paths.latency(), 0);
    switching.run (fade + 4000);
    spectral.run (fade + 4000);
    EXPECT_GT (switching.largestDifference (spectral, back, back + kBlock), 0.01f);
    PathsRun restarted (Path::Matrix);
    restarted.run ((int) back);
    restarted.paths.reset();
    restarted.run (fade + 4000);
    EXPECT_LT (switching.largestDifference (restarted, back + fade, switching.position), kRounding);
}

TEST (UpmixPaths, ABlockOfAnyLengthPlaysAsTheSameSamplesInShortBlocks)
{
    // Longer than the prepared block, in each path and across a fade.
    for (const auto path : { Path::Matrix, Path::Spectral })
    {
        PathsRun shortBlocks (path, 256), longBlocks (path, 256);
        shortBlocks.run (20000, 256);
        longBlocks.run (20000, 2000);
        shortBlocks.paths.path = longBlocks.paths.path = path == Path::Matrix ? Path::Spectral : Path::Matrix;
        shortBlocks.run (10000, 256);
        longBlocks.run (10000, 5000);
        EXPECT_LT (longBlocks.largestDifference (shortBlocks, 0, longBlocks.position), kRounding);
    }
}

} // namespace
