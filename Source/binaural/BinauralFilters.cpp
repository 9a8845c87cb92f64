// SPDX-License-Identifier: GPL-3.0-or-later
#include "binaural/BinauralFilters.h"

#include "steered/RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane
{
// Turns measured head responses into spectra that a partitioned convolution can multiply directly.
// A first pass gives each channel either a plain gain or its nearest measured direction and a
// slot; a second cuts each slot's two responses into partitions and transforms them. The passes
// cannot be merged as they stand, since the number of slots sizes the storage. A speaker too far
// from its nearest direction ends the build with a message before any transform is made.
bool BinauralFilters::build (const HrirSet& set, const std::vector<BinauralChannel>& channelList, int partitionSize,
                             double lfeGainDb)
{
    message.clear();
    points = partitionSize;
    // Rounds up so that a partial tail gets its own partition: 1000 samples in partitions of 256
    // give (1000 + 255) / 256 = 4.
    count = (set.length() + partitionSize - 1) / partitionSize;
    routes.assign (channelList.size(), {});

    int slots = 0;
    for (size_t c = 0; c < channelList.size(); ++c)
    {
        const auto& position = channelList[c].position;
        auto& route = routes[c];
        if (position.lfe)
        {
            // With no extra gain, -3 dB becomes about 0.708. Direction and slot stay -1, which is
            // how the second pass knows to skip this channel.
            route.lfeGain = (float) std::pow (10.0, (kLfeDb + lfeGainDb) / 20.0);
            continue;
        }
        const auto nearest = set.nearest (position.azimuth, position.elevation);
        if (nearest.degreesOff > kMaxDegreesOff)
        {
            char where[96];
            std::snprintf (where, sizeof where,
                           " (azimuth %g, elevation %g): its nearest direction is %.1f degrees off", position.azimuth,
                           position.elevation, nearest.degreesOff);
            message = "the HRIR set has no direction within " + std::to_string ((int) kMaxDegreesOff) +
                      " degrees of speaker " + channelList[c].name + where;
            return false;
        }
        route.direction = nearest.direction;
        route.slot = slots++;
    }

    const size_t bins = (size_t) points + 1;
    spectra.assign ((size_t) slots * 2 * (size_t) count * bins, {});
    RealFft fft;
    fft.prepare (2 * points);
    // The inverse transform's gain is divided out here, once, rather than for every block
    // rendered.
    const float scale = 1.0f / fft.inverseGain();
    for (size_t c = 0; c < routes.size(); ++c)
    {
        if (routes[c].direction < 0)
            continue;
        for (int ear = 0; ear < 2; ++ear)
        {
            const float* ir = set.response (routes[c].direction, ear);
            for (int p = 0; p < count; ++p)
            {
                // Overlap-save: each partition fills the first half of the transform, zeros the second.
                std::fill (fft.time(), fft.time() + fft.size(), 0.0f);
                const int start = p * points, end = std::min (set.length(), start + points);
                for (int i = start; i < end; ++i)
                    fft.time()[i - start] = ir[i] * scale;
                fft.forward();
                std::copy (fft.spectrum(), fft.spectrum() + bins,
                           spectra.begin() + (std::ptrdiff_t) offset ((int) c, ear, p));
            }
        }
    }
    return true;
}
} // namespace orvane
