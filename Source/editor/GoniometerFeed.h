#pragma once

#include <cstdint>

class PannerComponent;
class SimpleGainAudioProcessor;

/** Moves the input points that the audio thread publishes in the processor's
    scope ring into the panner's goniometer, a bounded number per editor tick.

    It starts at the writer, so an editor that opens late shows nothing stale;
    when it falls more than a ring behind (a paused feed, tiny blocks at a high
    rate) it keeps only the newest points, and it drops any point the writer
    may have overwritten while they were copied. */
class GoniometerFeed
{
public:
    static constexpr int kMaxPointsPerTick = 256;
    static constexpr int kShownPointsPerTick = 32;

    explicit GoniometerFeed (SimpleGainAudioProcessor&);

    /** Takes up to kMaxPointsPerTick waiting points and, if the panner shows
        its goniometer, writes a thinned copy of them into its ring. Returns the
        number of points taken from the processor. */
    int pull (PannerComponent&);

private:
    SimpleGainAudioProcessor& processor;
    std::uint32_t readCount;
};
