// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopeRing.h"

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
// The goniometer only ever sees finite points, whatever the host sends.
inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

ScopeRing::ScopeRing() : lefts ((size_t) kSize, 0.0f), rights ((size_t) kSize, 0.0f) {}

void ScopeRing::write (const float* left, const float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const int step = std::max (1, numSamples / kPointsPerBlock);
    int w = writePosition.load (std::memory_order_relaxed);
    std::uint32_t count = 0;

    for (int i = 0; i < numSamples; i += step, ++count)
    {
        store (lefts[(size_t) w], finiteOrZero (left[i]));
        store (rights[(size_t) w], finiteOrZero (right[i]));
        w = (w + 1) % kSize;
    }

    publish (w, count);
}

void ScopeRing::push (float left, float right) noexcept
{
    const int w = writePosition.load (std::memory_order_relaxed);
    store (lefts[(size_t) w], finiteOrZero (left));
    store (rights[(size_t) w], finiteOrZero (right));
    publish ((w + 1) % kSize, 1);
}

// Published once the points are in place, so a reader never sees a count ahead of its data.
void ScopeRing::publish (int position, std::uint32_t count) noexcept
{
    writePosition.store (position, std::memory_order_release);
    written.fetch_add (count, std::memory_order_release);
}

//==============================================================================
ScopeRing::Reader::Reader (ScopeRing& r) noexcept : ring (r), readCount (r.pointsWritten())
{
    ring.readPosition.store ((int) (readCount % kSize));
}

ScopeRing::Reader::Batch ScopeRing::Reader::read (float* left, float* right, int maxPoints) noexcept
{
    const auto writtenNow = ring.pointsWritten();
    auto waiting = (std::int32_t) (writtenNow - readCount);

    if (waiting < 0)
        waiting = 0, readCount = writtenNow; // ahead of the writer: start at the writer

    if (waiting > kSize - maxPoints - kWriterReach)
        waiting = maxPoints, readCount = writtenNow - (std::uint32_t) maxPoints; // lapped: newest only

    const int count = std::min ((int) waiting, maxPoints);

    for (int i = 0; i < count; ++i)
    {
        const auto index = (int) ((readCount + (std::uint32_t) i) % kSize);
        left[i] = ring.left (index);
        right[i] = ring.right (index);
    }

    // A writer that came round the ring during the copy may have replaced the oldest points.
    // The fence keeps the copy before the count read below, as in any sequence lock.
    std::atomic_thread_fence (std::memory_order_acquire);
    const auto after = ring.pointsWritten();
    const auto overwritten = (std::int32_t) (after + kWriterReach - kSize - readCount);

    readCount += (std::uint32_t) count;
    ring.readPosition.store ((int) (readCount % kSize), std::memory_order_release);

    return { std::clamp ((int) overwritten, 0, count), count };
}
} // namespace orvane
