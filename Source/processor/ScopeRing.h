// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane
{
/** The goniometer's feed from the audio thread to the editor: a single-producer,
    single-consumer ring of decimated input points, sized once at construction so
    that a reader may look at it at any time.

    The writer owns the write index and the count of points ever written, which
    tells a reader how far behind it is; the reader owns the read index. */
class ScopeRing
{
public:
    static constexpr int kSize = 2048;
    static constexpr int kPointsPerBlock = 16;

    /** The most points one block can add before the writer publishes its count:
        a reader keeps this far away from positions that may be written right now. */
    static constexpr int kWriterReach = 32;

    ScopeRing();

    /** Audio thread: about kPointsPerBlock evenly spaced points of a block, published
        together. Non-finite samples are written as 0. */
    void write (const float* left, const float* right, int numSamples) noexcept;

    /** Writes and publishes one point. */
    void push (float left, float right) noexcept;

    int writeIndex() const noexcept { return writePosition.load (std::memory_order_acquire); }
    int readIndex() const noexcept { return readPosition.load (std::memory_order_acquire); }
    std::uint32_t pointsWritten() const noexcept { return written.load (std::memory_order_acquire); }
    float left (int index) const noexcept { return load (lefts[(std::size_t) index]); }
    float right (int index) const noexcept { return load (rights[(std::size_t) index]); }

    /** The editor's side: copies the points that wait, starting at the writer so that
        a reader that opens late shows nothing stale. */
    class Reader
    {
    public:
        explicit Reader (ScopeRing&) noexcept;

        /** Copies up to `maxPoints` waiting points. When more than a ring's worth
            waits it keeps only the newest `maxPoints`; points the writer may have
            replaced during the copy are those before `first`. */
        struct Batch
        {
            int first = 0, count = 0;
        };
        Batch read (float* left, float* right, int maxPoints) noexcept;

    private:
        ScopeRing& ring;
        std::uint32_t readCount;
    };

private:
    /** A reader may copy a point while the writer, come round the ring, replaces it (and then
        discards the copy), so every point is stored and loaded as a relaxed atomic: plain moves
        on the machines this runs on, and no data race. */
    static void store (float& slot, float value) noexcept { __atomic_store (&slot, &value, __ATOMIC_RELAXED); }
    static float load (const float& slot) noexcept
    {
        float value;
        __atomic_load (&slot, &value, __ATOMIC_RELAXED);
        return value;
    }

    friend struct ProcessorInternals;

    void publish (int position, std::uint32_t count) noexcept;

    std::vector<float> lefts, rights;
    std::atomic<int> writePosition { 0 }, readPosition { 0 };
    std::atomic<std::uint32_t> written { 0 };
};
} // namespace orvane
