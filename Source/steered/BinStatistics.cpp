// SPDX-License-Identifier: GPL-3.0-or-later
#include "BinStatistics.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
constexpr double kAttackRatio = 2.0;
// Low bins see few cycles in a short time: they average over eight periods, up to 300 ms.
constexpr double kLowPeriods = 8.0;
constexpr double kLongestSeconds = 0.3;

// A short-time cross power overstates the coherence of independent signals by about one
// over the number of independent cells averaged. Neighbouring bins of the window overlap,
// and so do the frames of a quarter hop.
constexpr double kBinsPerCell = 1.5;
constexpr double kFramesPerCell = 2.0;

inline double erbHz (double hz) noexcept
{
    return 24.7 * (4.37 * hz / 1000.0 + 1.0);
}
} // namespace

void BinStatistics::prepare (int bins, double binHz, double frameSeconds, const Resolution& resolution)
{
    for (auto* v : { &ll, &rr, &re, &im, &coherenceBias, &smoothing, &poolScale })
        v->assign ((size_t) bins, 0.0);
    poolLow.resize ((size_t) bins);
    poolHigh.resize ((size_t) bins);

    for (int b = 0; b < bins; ++b)
    {
        const int half = std::max (resolution.narrowestHalf,
                                   (int) std::lround (0.5 * resolution.poolErbs * erbHz (b * binHz) / binHz));
        poolLow[(size_t) b] = std::max (0, b - half);
        poolHigh[(size_t) b] = std::min (bins - 1, b + half);
        poolScale[(size_t) b] = 1.0 / (poolHigh[(size_t) b] - poolLow[(size_t) b] + 1);

        const double seconds =
            std::clamp (kLowPeriods / std::max (b * binHz, 1.0), resolution.seconds, kLongestSeconds);
        const double a = 1.0 - std::exp (-frameSeconds / seconds);
        smoothing[(size_t) b] = a;
        const double frames = std::max (1.0, (2.0 - a) / a / kFramesPerCell);
        coherenceBias[(size_t) b] =
            1.0 / (frames * std::max (1.0, (poolHigh[(size_t) b] - poolLow[(size_t) b] + 1) / kBinsPerCell));
    }
}

void BinStatistics::reset() noexcept
{
    for (auto* v : { &ll, &rr, &re, &im })
        std::fill (v->begin(), v->end(), 0.0);
}

void BinStatistics::update (const std::vector<double> (&prefix)[4]) noexcept
{
    for (size_t b = 0; b < ll.size(); ++b)
    {
        const size_t lo = (size_t) poolLow[b], hi = (size_t) poolHigh[b] + 1;
        const double scale = poolScale[b];
        const double l = (prefix[0][hi] - prefix[0][lo]) * scale;
        const double r = (prefix[1][hi] - prefix[1][lo]) * scale;
        const double x = (prefix[2][hi] - prefix[2][lo]) * scale;
        const double y = (prefix[3][hi] - prefix[3][lo]) * scale;

        const double k = l + r > kAttackRatio * (ll[b] + rr[b]) ? 1.0 : smoothing[b];
        ll[b] += (l - ll[b]) * k;
        rr[b] += (r - rr[b]) * k;
        re[b] += (x - re[b]) * k;
        im[b] += (y - im[b]) * k;
    }
}
} // namespace orvane
