// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteeredFixture.h"

#include <gtest/gtest.h>

#include <memory>

using orvane::SteeredUpmix;
using namespace orvane;

namespace
{
constexpr double kRate = 48000.0;
constexpr size_t kLength = 24000;
constexpr double kRootHalf = 0.7071067811865476;

std::unique_ptr<SteeredUpmix> preparedEngine (int layout, double rate = kRate)
{
    auto e = std::make_unique<SteeredUpmix>();
    e->settings.layout = layout;
    e->prepare (rate);
    return e;
}

/** The same noise in L and R at the gains of a pan position: 0 hard left, 0.5 centre. */
SpectralRun panned (double position, unsigned seed = 1)
{
    SpectralRun run;
    const auto source = noise (kLength, seed);
    const double angle = position * 1.5707963267948966;
    for (float x : source)
    {
        run.left.push_back ((float) (x * std::cos (angle)));
        run.right.push_back ((float) (x * std::sin (angle)));
    }
    return run;
}

/** A centred source over independent noise in L and R, at equal power. */
SpectralRun centreOverAmbience()
{
    auto run = panned (0.5, 1);
    const auto l = noise (kLength, 2, 0.25f * (float) kRootHalf), r = noise (kLength, 3, 0.25f * (float) kRootHalf);
    for (size_t i = 0; i < kLength; ++i)
    {
        run.left[i] += l[i];
        run.right[i] += r[i];
    }
    return run;
}

/** Energy of (a + scale * b), delayed by `delay`, less the input `x`, against the input. */
double foldDownError (const SpectralRun& run, int side, std::initializer_list<int> folded)
{
    const auto& x = side == 0 ? run.left : run.right;
    double error = 0.0, reference = 0.0;
    for (size_t i = 0; i + (size_t) run.latency < x.size(); ++i)
    {
        const size_t o = i + (size_t) run.latency;
        double y = run.speakers[side][o];
        for (int k : folded)
            y += kRootHalf * run.speakers[k][o];
        error += (y - x[i]) * (y - x[i]);
        reference += (double) x[i] * x[i];
    }
    return decibels (error / reference);
}

struct LatencyCase
{
    double rate;
    int blockSize;
};

class SpectralLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// A centred impulse comes back whole on the fold-down, latency() samples later, and the
// output is the same whatever the block size.
TEST_P (SpectralLatency, ImpulseComesOutLatencySamplesLaterAtAnyBlockSize)
{
    const auto [rate, blockSize] = GetParam();
    auto engine = preparedEngine (Layout51, rate);
    engine->settings.pairGain[SteeredUpmix::SidePair] = 0.0;
    const int latency = engine->latency();
    if (rate == 48000.0)
    {
        EXPECT_LE (latency, 2048);
    }

    constexpr size_t at = 3001;
    SpectralRun run;
    run.left.assign (at + (size_t) latency + 5000, 0.0f);
    run.right = run.left;
    run.left[at] = run.right[at] = 0.5f;
    run.render (*engine, blockSize);

    size_t peak = 0;
    double largest = 0.0;
    for (size_t i = 0; i < run.left.size(); ++i)
    {
        const double y = run.speakers[L][i] + kRootHalf * run.speakers[C][i];
        if (std::abs (y) > largest)
        {
            largest = std::abs (y);
            peak = i;
        }
    }
    EXPECT_EQ (peak, at + (size_t) latency);
    EXPECT_NEAR (largest, 0.5, 1e-4);

    auto reference = preparedEngine (Layout51, rate);
    reference->settings = engine->settings;
    SpectralRun again = run;
    again.render (*reference, 512);
    for (int k : { L, R, C })
        EXPECT_EQ (again.speakers[k], run.speakers[k]) << kSpeakerNames[k];
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, SpectralLatency,
                          ::testing::Values (LatencyCase { 44100.0, 1 }, LatencyCase { 44100.0, 441 },
                                             LatencyCase { 48000.0, 37 }, LatencyCase { 48000.0, 8192 },
                                             LatencyCase { 96000.0, 512 }, LatencyCase { 96000.0, 4095 }));

struct SceneCase
{
    const char* what;
    SpectralRun (*scene)();
};

class SpectralReconstruction : public ::testing::TestWithParam<SceneCase>
{
};

// With the surrounds off, the direct part, the centre and the ambience left in front fold
// back to the input exactly, whatever the scene.
TEST_P (SpectralReconstruction, FrontsAndCentreFoldBackExactly)
{
    auto engine = preparedEngine (Layout51);
    engine->settings.pairGain[SteeredUpmix::SidePair] = 0.0;
    auto run = GetParam().scene();
    run.render (*engine, 512);
    EXPECT_LT (foldDownError (run, 0, { C }), -90.0);
    EXPECT_LT (foldDownError (run, 1, { C }), -90.0);
    EXPECT_GT (run.energy (C), 0.01 * run.energy (L)) << "the centre took part";
}

INSTANTIATE_TEST_SUITE_P (Scenes, SpectralReconstruction,
                          ::testing::Values (SceneCase { "centre",
                                                         []
                                                         {
                                                             return panned (0.5);
                                                         } },
                                             SceneCase { "halfLeft",
                                                         []
                                                         {
                                                             return panned (0.25);
                                                         } },
                                             SceneCase { "centreOverAmbience", centreOverAmbience },
                                             SceneCase { "antiPhaseOverCentre",
                                                         []
                                                         {
                                                             auto run = panned (0.5);
                                                             const auto side = noise (kLength, 9, 0.1f);
                                                             for (size_t i = 0; i < kLength; ++i)
                                                             {
                                                                 run.left[i] += side[i];
                                                                 run.right[i] -= side[i];
                                                             }
                                                             return run;
                                                         } }),
                          [] (const auto& test) { return std::string (test.param.what); });

TEST (SteeredUpmix, FoldDownWithTheSurroundsStaysCloseToTheInput)
{
    for (int layout : { Layout51, Layout714 })
    {
        auto engine = preparedEngine (layout);
        for (auto& gain : engine->settings.pairGain)
            gain = 0.7;
        auto run = centreOverAmbience();
        run.render (*engine, 256);
        // BS.775: every surround and height speaker of a side folds in at -3 dB.
        EXPECT_LT (foldDownError (run, 0, { C, Ls, Lrs, Ltf, Ltb }), -8.0) << kLayoutNames[layout];
        EXPECT_LT (foldDownError (run, 1, { C, Rs, Rrs, Rtf, Rtb }), -8.0) << kLayoutNames[layout];
        EXPECT_GT (run.energyOf ({ Ls, Rs, Lrs, Rrs, Ltf, Rtf, Ltb, Rtb }), 0.1 * run.energyOf ({ L, R }));
    }
}

TEST (SteeredUpmix, PlacesACentreSourceOnCAndAHardLeftOneOnL)
{
    auto engine = preparedEngine (Layout714);
    for (auto& gain : engine->settings.pairGain)
        gain = 0.7;
    const size_t settled = 4096;

    auto centre = panned (0.5);
    centre.render (*engine, 512);
    const double fronts = centre.energyOf ({ L, R, C }, settled);
    EXPECT_LT (decibels (centre.energyOf ({ Ls, Rs, Lrs, Rrs, Ltf, Rtf, Ltb, Rtb }, settled) / fronts), -25.0);
    EXPECT_GT (decibels (centre.energy (C, settled) / fronts), -3.0);

    engine->reset();
    auto left = panned (0.0);
    left.render (*engine, 512);
    EXPECT_LT (decibels (left.energyOf ({ R, Rs, Rrs, Rtf, Rtb }, settled) /
                         left.energyOf ({ L, Ls, Lrs, Ltf, Ltb }, settled)),
               -30.0);
    EXPECT_LT (decibels (left.energyOf ({ Ls, Rs, Lrs, Rrs, Ltf, Rtf, Ltb, Rtb }, settled) /
                         left.energyOf ({ L, R, C }, settled)),
               -20.0);

    engine->reset();
    auto halfLeft = panned (0.25);
    halfLeft.render (*engine, 512);
    EXPECT_LT (decibels (halfLeft.energyOf ({ R, Rs, Rrs, Rtf, Rtb }, settled) /
                         halfLeft.energyOf ({ L, C, Ls, Lrs, Ltf, Ltb }, settled)),
               -20.0);
}

TEST (SteeredUpmix, RecoversFromNonFiniteInput)
{
    auto engine = preparedEngine (Layout51);
    auto run = centreOverAmbience();
    run.left[5000] = std::numeric_limits<float>::quiet_NaN();
    run.right[9000] = std::numeric_limits<float>::infinity();
    run.render (*engine, 300);

    for (const auto& speaker : run.speakers)
        for (float y : speaker)
            ASSERT_TRUE (std::isfinite (y));
    EXPECT_GT (run.energyOf ({ L, C, Ls }, 9000 + 2 * (size_t) run.latency), 1.0);
}

TEST (SteeredUpmix, BeforePrepareItOutputsSilence)
{
    SteeredUpmix engine;
    auto run = panned (0.5);
    run.left.resize (100);
    run.right.resize (100);
    for (auto& s : run.speakers)
        s.assign (100, 1.0f);
    float* out[kNumSpeakers];
    for (int k = 0; k < kNumSpeakers; ++k)
        out[k] = run.speakers[k].data();
    engine.process (run.left.data(), run.right.data(), out, 100);
    for (int k = 0; k < kNumSpeakers; ++k)
        EXPECT_EQ (run.energy (k), 0.0) << kSpeakerNames[k];
}
} // namespace

namespace
{
/** The power of `x` at `hz` in frames of 1024 samples, a hop of 512 apart (Hann window). */
std::vector<double> powerAt (const std::vector<float>& x, size_t from, size_t to, double hz)
{
    constexpr int frame = 1024;
    constexpr double twoPi = 6.283185307179586;
    std::vector<double> power;
    for (size_t start = from; start + frame <= to; start += frame / 2)
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < frame; ++n)
        {
            const double w = 0.5 - 0.5 * std::cos (twoPi * n / frame);
            const double phase = twoPi * hz * (double) (start + (size_t) n) / kRate;
            re += w * x[start + (size_t) n] * std::cos (phase);
            im -= w * x[start + (size_t) n] * std::sin (phase);
        }
        power.push_back (re * re + im * im);
    }
    return power;
}
} // namespace

// A chord held over a wide room: each partial in both sides, apart in phase as a spaced pair of
// microphones or a chorus makes it, over decorrelated noise between and around the partials. C
// carries every partial steadily while it lasts: no frame of it falls 10 dB below its median,
// whether the sides are close in phase or wander around a quarter turn apart.
TEST (SteeredUpmix, ASustainedChordOverARoomHoldsTogetherInC)
{
    constexpr double twoPi = 6.283185307179586;
    constexpr size_t length = 96000;
    const double partials[] = { 523.25, 659.26, 783.99, 1046.5, 1318.5, 1568.0, 2093.0 };
    const auto roomLeft = noise (length, 21, 0.05f), roomRight = noise (length, 22, 0.05f);

    struct Case
    {
        const char* name;
        double apart, wander; // half the phase between the sides, and how far it wanders, in radians
    };
    for (const auto& c : { Case { "close in phase", 0.3, 0.0 }, Case { "a quarter turn apart", 0.785, 0.15 } })
    {
        SpectralRun run;
        for (size_t i = 0; i < length; ++i)
        {
            const double t = (double) i / kRate;
            const double half = c.apart + c.wander * std::sin (twoPi * 0.6 * t);
            double l = roomLeft[i], r = roomRight[i];
            for (size_t p = 0; p < std::size (partials); ++p)
            {
                const double a = 0.05 / (1.0 + (double) p);
                l += a * std::sin (twoPi * partials[p] * t + half);
                r += a * std::sin (twoPi * partials[p] * t - half);
            }
            run.left.push_back ((float) l);
            run.right.push_back ((float) r);
        }
        auto engine = preparedEngine (Layout714);
        run.render (*engine, 512);

        const size_t from = 24000 + (size_t) run.latency, to = length;
        for (double hz : partials)
        {
            auto power = powerAt (run.speakers[C], from, to, hz);
            auto sorted = power;
            std::sort (sorted.begin(), sorted.end());
            const double median = sorted[sorted.size() / 2];
            EXPECT_GT (decibels (*std::min_element (power.begin(), power.end()) / median), -10.0)
                << c.name << ", " << hz << " Hz";
            EXPECT_GT (decibels (median / run.energy (C, from) * (double) (to - from)), -30.0)
                << c.name << ", " << hz << " Hz reaches C";
        }
    }
}

namespace
{
/** A run of `scene` through a 5.1 engine whose settings `configure` changes from the defaults. */
SpectralRun renderedWith (SpectralRun run, int layout, void (*configure) (SteeredUpmix::Settings&))
{
    auto engine = preparedEngine (layout);
    configure (engine->settings);
    run.render (*engine, 512);
    return run;
}

bool sameSamples (const SpectralRun& a, const SpectralRun& b)
{
    for (int k = 0; k < kNumSpeakers; ++k)
        if (a.speakers[k] != b.speakers[k])
            return false;
    return true;
}
} // namespace

// Stage width and ambiance at their defaults leave the output as the engine makes it without them:
// set explicitly, and brought back after a move, once the glide is over.
TEST (SteeredUpmix, TheStageWidthAndAmbianceAtTheirDefaultsChangeNoSample)
{
    const auto withHeights = [] (SteeredUpmix::Settings& s)
    {
        s.pairGain[SteeredUpmix::TopFrontPair] = 0.5;
    };
    auto plain = renderedWith (centreOverAmbience(), Layout714, withHeights);
    auto defaults = renderedWith (centreOverAmbience(), Layout714,
                                  [] (SteeredUpmix::Settings& s)
                                  {
                                      s.pairGain[SteeredUpmix::TopFrontPair] = 0.5;
                                      s.stageWidth = 1.0;
                                      s.ambiance = 0.5;
                                  });
    EXPECT_TRUE (sameSamples (plain, defaults));

    // Two runs of one engine each, the second at the defaults: the first run's settings moved, or not.
    const auto secondRun = [&withHeights] (double width, double ambiance)
    {
        auto engine = preparedEngine (Layout714);
        withHeights (engine->settings);
        engine->settings.stageWidth = width;
        engine->settings.ambiance = ambiance;
        auto first = centreOverAmbience();
        first.render (*engine, 512);
        engine->settings.stageWidth = 1.0;
        engine->settings.ambiance = 0.5;
        auto second = panned (0.25, 7);
        second.render (*engine, 512);
        return second;
    };
    const auto still = secondRun (1.0, 0.5), moved = secondRun (0.3, 0.9);
    const long settled = 12000;
    for (int k = 0; k < kNumSpeakers; ++k)
        EXPECT_TRUE (std::equal (moved.speakers[k].begin() + settled, moved.speakers[k].end(),
                                 still.speakers[k].begin() + settled))
            << kSpeakerNames[k];
}

// A hard-left source, from the narrowest stage to the widest: all in C, then on L. In between, the
// balance of L against C rises in order.
TEST (SteeredUpmix, TheStageWidthMovesAHardLeftSourceFromCToL)
{
    const auto balance = [] (double width)
    {
        constexpr size_t settled = 4096;
        auto engine = preparedEngine (Layout51);
        engine->settings.stageWidth = width;
        auto run = panned (0.0);
        run.render (*engine, 512);
        return decibels (run.energy (L, settled) / run.energy (C, settled));
    };
    const double widths[] = { 0.0, 0.5, 1.0, 2.0 };
    double last = -1.0e9;
    for (double w : widths)
    {
        const double b = balance (w);
        EXPECT_GE (b, last) << "width " << w;
        last = b;
    }
    EXPECT_LT (balance (0.0), -20.0) << "the narrowest stage puts it in C";
    EXPECT_GT (balance (1.0), 20.0) << "the input's own stage keeps it on L";
    EXPECT_NEAR (balance (0.5), 0.0, 3.0) << "half way, it lands between L and C";
}

// A half-left source on the widest stage lands on L, and folds down as the stage places it: as
// a hard-left source, all of it in the left output.
TEST (SteeredUpmix, TheWidestStagePutsAHalfLeftSourceOnLAndFoldsDownAsPlaced)
{
    const size_t settled = 4096;
    auto wide = renderedWith (panned (0.25), Layout51,
                              [] (SteeredUpmix::Settings& s)
                              {
                                  s.stageWidth = 2.0;
                                  s.pairGain[SteeredUpmix::SidePair] = 0.0;
                              });
    EXPECT_LT (decibels (wide.energyOf ({ R, C }, settled) / wide.energy (L, settled)), -20.0);

    auto hardLeft = panned (0.0); // the same source
    for (int k : { L, R, C })
        hardLeft.speakers[k] = wide.speakers[k];
    hardLeft.latency = wide.latency;
    EXPECT_LT (foldDownError (hardLeft, 0, { C }), -20.0);
}

// Ambiance, in the heights: at 0 they carry the direct part, and no ambience; at 1 the ambience,
// louder than at the default. A room with a voice in it sounds different at each end.
TEST (SteeredUpmix, AmbianceTradesTheHeightsDirectPartForItsAmbience)
{
    const auto heights = [] (SpectralRun run, double ambiance)
    {
        constexpr size_t settled = 4096;
        auto engine = preparedEngine (Layout714);
        for (auto& gain : engine->settings.pairGain)
            gain = 0.7;
        engine->settings.ambiance = ambiance;
        run.render (*engine, 512);
        return run.energyOf ({ Ltf, Rtf, Ltb, Rtb }, settled);
    };
    // A centred voice alone is all direct; the room alone all ambience.
    EXPECT_GT (decibels (heights (panned (0.5), 0.0) / heights (panned (0.5), 0.5)), 20.0);
    const auto room = []
    {
        SpectralRun run;
        run.left = noise (kLength, 31);
        run.right = noise (kLength, 32);
        return run;
    };
    EXPECT_LT (decibels (heights (room(), 0.0) / heights (room(), 0.5)), -20.0);
    EXPECT_NEAR (decibels (heights (room(), 1.0) / heights (room(), 0.5)), 3.0, 0.5);
}

// The editor's tally of a frame puts the direct part in the stage cell its placed angle falls in,
// summed over the bands, and a room of independent noise in the ambience.
TEST (SteeredUpmix, TheFramesTallyPlacesTheDirectPartOnTheStageAndARoomInTheAmbience)
{
    const auto tally = [] (SpectralRun run, double width)
    {
        auto engine = preparedEngine (Layout714);
        engine->settings.stageWidth = width;
        run.render (*engine, 512);
        return engine->lastFrameEnergy();
    };
    const auto brightest = [] (const DirectionEnergy& e)
    {
        int best = 0;
        double bestEnergy = -1.0;
        for (int cell = 0; cell < DirectionEnergy::kCells; ++cell)
        {
            double sum = 0.0;
            for (const auto& band : e.direct)
                sum += band[cell];
            if (sum > bestEnergy)
                best = cell, bestEnergy = sum;
        }
        return best;
    };

    struct Case
    {
        double position, width;
        int cell;
    };
    // Cells are even in the stage angle: a hard-left source on half the stage lands a quarter turn in.
    const Case cases[] = { { 0.0, 1.0, 0 }, { 0.5, 1.0, 6 }, { 1.0, 1.0, 12 }, { 0.0, 0.5, 3 }, { 0.0, 0.0, 6 } };
    for (const auto& c : cases)
    {
        const auto e = tally (panned (c.position), c.width);
        EXPECT_EQ (brightest (e), c.cell) << "position " << c.position << ", width " << c.width;
        EXPECT_GT (e.directTotal, 100.0f * e.ambientTotal) << "position " << c.position;
    }

    SpectralRun room;
    room.left = noise (kLength, 2);
    room.right = noise (kLength, 3);
    const auto e = tally (room, 1.0);
    EXPECT_GT (e.ambientTotal, 10.0f * e.directTotal);
    EXPECT_GT (e.ambientByPair[SteeredUpmix::SidePair], 0.1f * e.ambientTotal);
    EXPECT_EQ (e.ambientByPair[SteeredUpmix::TopBackPair], 0.0f) << "off by default";
}
