#include "GoniometerFeed.h"

#include "PannerComponent.h"
#include "PluginProcessor.h"

#include <algorithm>

namespace
{
constexpr int kRingSize = SimpleGainAudioProcessor::kScopeSize;

// The most points one block can add before the writer publishes its count: a
// reader stays this far away from positions that may be written right now.
constexpr int kWriterReach = 32;
} // namespace

GoniometerFeed::GoniometerFeed (SimpleGainAudioProcessor& p)
    : processor (p),
      readCount (p.scopePointsWritten.load (std::memory_order_acquire))
{
    processor.scopeReadIndex.store ((int) (readCount % kRingSize));
}

int GoniometerFeed::pull (PannerComponent& panner)
{
    const auto written = processor.scopePointsWritten.load (std::memory_order_acquire);
    auto waiting = (std::int32_t) (written - readCount);

    if (waiting < 0)
        waiting = 0, readCount = written;  // ahead of the writer: start at the writer

    if (waiting > kRingSize - kMaxPointsPerTick - kWriterReach)
        waiting = kMaxPointsPerTick, readCount = written - kMaxPointsPerTick;  // lapped: newest only

    int count = std::min ((int) waiting, kMaxPointsPerTick);
    float left[kMaxPointsPerTick], right[kMaxPointsPerTick];

    for (int i = 0; i < count; ++i)
    {
        const auto index = (size_t) ((readCount + (std::uint32_t) i) % kRingSize);
        left[i] = SimpleGainAudioProcessor::loadScopePoint (processor.scopeLeft[index]);
        right[i] = SimpleGainAudioProcessor::loadScopePoint (processor.scopeRight[index]);
    }

    // A writer that came round the ring during the copy may have replaced the oldest points.
    // The fence keeps the copy before the count read below, as in any sequence lock.
    std::atomic_thread_fence (std::memory_order_acquire);
    const auto after = processor.scopePointsWritten.load (std::memory_order_acquire);
    const auto overwritten = (std::int32_t) (after + kWriterReach - kRingSize - readCount);
    const int first = std::clamp ((int) overwritten, 0, count);

    readCount += (std::uint32_t) count;
    processor.scopeReadIndex.store ((int) (readCount % kRingSize), std::memory_order_release);

    if (panner.showGoniometer)
    {
        const int step = std::max (1, count / kShownPointsPerTick);
        const auto size = (int) panner.goniometerPoints.size();

        for (int i = first; i < count; i += step)
        {
            const auto slot = (size_t) panner.goniometerWritePos;
            panner.goniometerPoints[slot] = { (left[i] + right[i]) * 0.5f, (left[i] - right[i]) * 0.5f };
            panner.goniometerBrightness[slot] = 1.0f;
            panner.goniometerWritePos = (panner.goniometerWritePos + 1) % size;
        }
    }

    return count;
}
