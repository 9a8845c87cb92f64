// SPDX-License-Identifier: GPL-3.0-or-later
// The EBU's minimum requirements for loudness meters (Tech 3341 and Tech 3342, Table 1 of each),
// with the signals made here from their published descriptions.
#include "MeterRig.h"

#include "output/OutputLayout.h"
#include "render/LoudnessWeights.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace meterrig;

namespace
{
using Figure = std::optional<double> MeterBank::Figures::*;

const std::vector<double> kStereo { 1.0, 1.0 };

/** A figure's expected value with its tolerance, below and above. */
struct Expected
{
    // A pointer to member, so that one table row can pick which field of the figures
    // expectFigures() reads.
    Figure figure;
    const char* name;
    // Both tolerances are positive distances from the value, with the limits included: truePeak
    // (-6.0) accepts -6.4 to -5.8.
    double value, below = 0.1, above = 0.1;
};

void expectFigures (const MeterBank::Figures& figures, const std::vector<Expected>& expected)
{
    for (const auto& e : expected)
    {
        const auto& measured = figures.*(e.figure);
        // Guards the dereferences below. ASSERT leaves only this function, so the case's remaining
        // figures are skipped while runCases() goes on to the next case.
        ASSERT_TRUE (measured.has_value()) << e.name;
        EXPECT_GE (*measured, e.value - e.below) << e.name;
        EXPECT_LE (*measured, e.value + e.above) << e.name;
    }
}

Channels stereo (const std::vector<float>& x)
{
    return { x, x };
}

// A 1 kHz sine peaking at -23 dBFS has a mean square of about -26 dB; two such channels add 3 dB,
// and the K-weighting gain at 1 kHz cancels the -0.691 offset. A stereo tone's dBFS level is
// therefore also its LUFS reading.
const Expected kMomentary { &MeterBank::Figures::maxMomentaryLufs, "max momentary", -23.0 };
const Expected kShortTerm { &MeterBank::Figures::maxShortTermLufs, "max short-term", -23.0 };
const Expected kIntegrated { &MeterBank::Figures::integratedLufs, "integrated", -23.0 };

Expected range (double lu)
{
    return { &MeterBank::Figures::rangeLu, "range", lu, 1.0, 1.0 };
}

Expected truePeak (double dbtp)
{
    return { &MeterBank::Figures::truePeakDbtp, "true peak", dbtp, 0.4, 0.2 };
}

/** Tech 3341 cases 9 and 12: the tone `repeats` times at -20 dBFS for `loud` seconds, then at
    -30 dBFS for `quiet` seconds. */
Channels alternating (double rate, double loud, double quiet, int repeats)
{
    // Loud plus quiet lasts exactly one meter window, so the window's energy stays constant
    // wherever it lies. For 1.34 s and 1.66 s in 3 s: 0.447 * 0.01 + 0.553 * 0.001 = 0.00502, or
    // -23.0 dB. The 0.18 s and 0.22 s pair does the same for the 0.4 s window.
    std::vector<std::pair<double, double>> steps;
    for (int i = 0; i < repeats; ++i)
        steps.insert (steps.end(), { { loud, -20 }, { quiet, -30 } });
    return stereo (toneSteps (rate, steps));
}

/** Tech 3341 cases 20 to 23: a sine at fs/6 holding one period of a full-scale sine at fs/4, both
    crossing zero upwards where they meet; made at 4 fs, low-passed below fs/2 and kept every
    fourth sample from `offset`. */
std::vector<float> burstDecimated (int offset)
{
    // Periods are counted in fine samples: 24 for the slow sine and 16 for the burst, which become
    // 6 and 4 after decimation.
    constexpr int kFactor = 4, kSlowPeriod = 6 * kFactor, kBurstPeriod = 4 * kFactor;
    std::vector<double> fine;
    const auto slow = [&fine] (int periods)
    {
        for (int i = 0; i < periods * kSlowPeriod; ++i)
            fine.push_back (0.5 * std::sin (2.0 * kPi * i / kSlowPeriod));
    };
    // Whole periods end just before an upward zero crossing, where the burst, and later the second
    // slow stretch, starts at phase zero.
    slow (2000);
    for (int i = 0; i < kBurstPeriod; ++i)
        fine.push_back (std::sin (2.0 * kPi * i / kBurstPeriod));
    slow (2000);

    // A Blackman-windowed sinc at 0.95 of the new Nyquist frequency.
    constexpr int kHalf = 256;
    std::vector<double> taps;
    // In cycles per fine sample: 0.11875, under the new Nyquist at 0.125 and above the burst at
    // 1/16 = 0.0625.
    const double cutoff = 0.95 * 0.5 / kFactor;
    for (int k = -kHalf; k <= kHalf; ++k)
    {
        // The centre tap takes the sinc's limit, since the formula would divide zero by zero at k
        // = 0.
        const double sinc = k == 0 ? 2.0 * cutoff : std::sin (2.0 * kPi * cutoff * k) / (kPi * k);
        const double w = 2.0 * kPi * (k + kHalf) / (2 * kHalf);
        taps.push_back (sinc * (0.42 - 0.5 * std::cos (w) + 0.08 * std::cos (2.0 * w)));
    }

    std::vector<float> x;
    // Starting at kHalf + offset and stopping kHalf short of the end keeps all 513 taps inside the
    // fine signal. Each offset moves the sampling grid by a quarter of an output sample.
    for (size_t n = (size_t) (kHalf + offset); n + kHalf < fine.size(); n += kFactor)
    {
        double sum = 0.0;
        for (int k = -kHalf; k <= kHalf; ++k)
            sum += taps[(size_t) (k + kHalf)] * fine[n - (size_t) k];
        x.push_back ((float) sum);
    }
    return x;
}

/** Tech 3341 cases 15 to 19: a sine with 10 ms fades at both ends, one second long. */
std::vector<float> fadedSine (double rate, double frequency, double amplitude, double phaseDegrees)
{
    std::vector<float> x;
    appendSine (x, rate, 1.0, frequency, amplitude, phaseDegrees);
    const auto fade = (size_t) std::lround (0.01 * rate);
    for (size_t i = 0; i < fade; ++i)
    {
        // The gain is 0 at the first and last sample and 479/480 at the fade's inner end at 48
        // kHz. An abrupt edge could make the interpolator overshoot the sine's own peak.
        const auto gain = (float) ((double) i / (double) fade);
        x[i] *= gain;
        x[x.size() - 1 - i] *= gain;
    }
    return x;
}

// One row of a conformance table. The signal is built on demand from the rate, so a row can run at
// several rates; weights needs one entry per channel the signal returns.
struct Case
{
    const char* name;
    std::function<Channels (double rate)> signal;
    std::vector<Expected> expected;
    std::vector<double> rates { 48000.0 };
    std::vector<double> weights = kStereo;
};

std::vector<Case> tech3341Cases()
{
    // Cases 3 to 5 exercise the gates. In case 3 the ungated mean is near -24.2, so the -36
    // stretches fall below the relative gate 10 LU under it. In case 5 everything passes: (40 *
    // 10^-2.6 + 20.1 * 10^-2) / 60.1 = 0.00502, again -23.0.
    std::vector<Case> cases {
        { "3341 case 1", [] (double r) { return stereo (toneSteps (r, { { 20, -23 } })); },
          { kMomentary, kShortTerm, kIntegrated } },
        { "3341 case 2", [] (double r) { return stereo (toneSteps (r, { { 20, -33 } })); },
          { { &MeterBank::Figures::maxMomentaryLufs, "max momentary", -33.0 },
            { &MeterBank::Figures::maxShortTermLufs, "max short-term", -33.0 },
            { &MeterBank::Figures::integratedLufs, "integrated", -33.0 } } },
        { "3341 case 3", [] (double r) { return stereo (toneSteps (r, { { 10, -36 }, { 60, -23 }, { 10, -36 } })); },
          { kIntegrated } },
        { "3341 case 4",
          [] (double r)
          { return stereo (toneSteps (r, { { 10, -72 }, { 10, -36 }, { 60, -23 }, { 10, -36 }, { 10, -72 } })); },
          { kIntegrated } },
        { "3341 case 5", [] (double r) { return stereo (toneSteps (r, { { 20, -26 }, { 20.1, -20 }, { 20, -26 } })); },
          { kIntegrated } },
        { "3341 case 6 (5.1 output, LFE silent)",
          [] (double r)
          {
              // With surround weights of 1.41 the channels sum to 2 * 10^-2.8 + 10^-2.4 + 2.82 *
              // 10^-3 = 0.00997; halved for a sine's mean square, that is -23.0.
              const auto at = [r] (double level) { return toneSteps (r, { { 20, level } }); };
              return Channels { at (-28), at (-28), at (-24), toneSteps (r, { { 20, -999 } }), at (-30), at (-30) };
          },
          { kIntegrated },
          { 48000.0 },
          orvane::cli::LoudnessWeights::forLayout (orvane::cli::OutputLayout::forKind (3)) },
        { "3341 case 9", [] (double r) { return alternating (r, 1.34, 1.66, 5); }, { kShortTerm } },
        { "3341 case 12", [] (double r) { return alternating (r, 0.18, 0.22, 25); }, { kMomentary } },
    };

    // The tone fills exactly one window and starts at 20 different points, so a meter must line a
    // window up with it. One 10 ms off the 0.4 s tone would read 0.11 LU low, outside the
    // tolerance. The lambdas copy i because they run after the loop.
    for (int i = 0; i < 20; ++i)
    {
        cases.push_back ({ "3341 case 10", [i] (double r)
                           { return stereo (toneSteps (r, { { i * 0.15, -999 }, { 3, -23 }, { 1, -999 } })); },
                           { kShortTerm } });
        cases.push_back ({ "3341 case 13", [i] (double r)
                           { return stereo (toneSteps (r, { { i * 0.02, -999 }, { 0.4, -23 }, { 1, -999 } })); },
                           { kMomentary } });
    }

    // Frequencies are fractions of the rate, so the samples hit the same phases at every rate. In
    // case 16 they sit at 0.5 * 0.707, about -9 dBFS, while the crest between them is at -6.
    const std::vector<double> allRates { 44100.0, 48000.0, 96000.0, 192000.0 };
    const struct
    {
        const char* name;
        double divisor, amplitude, phase, expected;
    } peaks[] = { { "3341 case 15", 4, 0.5, 0.0, -6.0 },
                  { "3341 case 16", 4, 0.5, 45.0, -6.0 },
                  { "3341 case 17", 6, 0.5, 60.0, -6.0 },
                  { "3341 case 18", 8, 0.5, 67.5, -6.0 },
                  { "3341 case 19", 4, 1.41, 45.0, 3.0 } };
    for (const auto& p : peaks)
        cases.push_back ({ p.name, [p] (double r) { return stereo (fadedSine (r, r / p.divisor, p.amplitude, p.phase)); },
                           { truePeak (p.expected) },
                           allRates });

    // The rate is ignored, as the burst is defined in samples. Before filtering, offset 0 lands on
    // its crests and offset 2 straddles them at 0.707, yet both must read 0 dBTP.
    for (int offset = 0; offset < 4; ++offset)
        cases.push_back ({ "3341 cases 20-23", [offset] (double) { return stereo (burstDecimated (offset)); },
                           { truePeak (0.0) } });
    return cases;
}

std::vector<Case> tech3342Cases()
{
    const auto twoLevels = [] (double first, double second)
    { return [=] (double r) { return stereo (toneSteps (r, { { 20, first }, { 20, second } })); }; };
    // In case 4 the relative gate lies near -47, 20 LU below the mean, so the -50 stretches drop
    // out and -35 to -20 leaves 15 LU.
    return {
        { "3342 case 1", twoLevels (-20, -30), { range (10) } },
        { "3342 case 2", twoLevels (-20, -15), { range (5) } },
        { "3342 case 3", twoLevels (-40, -20), { range (20) } },
        { "3342 case 4",
          [] (double r) { return stereo (toneSteps (r, { { 20, -50 }, { 20, -35 }, { 20, -20 }, { 20, -35 }, { 20, -50 } })); },
          { range (15) } },
    };
}

void runCases (const std::vector<Case>& cases)
{
    for (const auto* kernels : kernelSets())
        for (size_t i = 0; i < cases.size(); ++i)
            for (const double rate : cases[i].rates)
            {
                // The index tells apart rows that share a name: case 10 rows are #8 + 2i, so #12
                // is i = 2, with 0.3 s of leading silence.
                SCOPED_TRACE (std::string (cases[i].name) + " #" + std::to_string (i) + " at " +
                              std::to_string ((int) rate) + " Hz, " + kernels->name);
                expectFigures (measure (cases[i].signal (rate), rate, cases[i].weights, *kernels), cases[i].expected);
            }
}
} // namespace

TEST (EbuConformance, Tech3341LoudnessAndTruePeak)
{
    runCases (tech3341Cases());
}

TEST (EbuConformance, Tech3342LoudnessRange)
{
    runCases (tech3342Cases());
}
