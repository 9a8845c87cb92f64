// SPDX-License-Identifier: GPL-3.0-or-later
#include "binaural/HeadphoneMonitor.h"

#include "processor/SpeakerPositions.h"

namespace orvane
{
HeadphoneMonitor::~HeadphoneMonitor()
{
    waitUntilLoaded();
}

void HeadphoneMonitor::waitUntilLoaded()
{
    if (loader.joinable())
        loader.join();
}

void HeadphoneMonitor::prepare (int layoutKind, double sampleRate)
{
    waitUntilLoaded();
    channels = kLayoutChannels[layoutKind];
    layoutChannels.store (channels);
    ready.store (false);
    renderer.prepare (channels, kPartition, kMaxPartitions);

    // The layout's speakers are the first of the speaker indices, in order.
    std::vector<BinauralChannel> speakers;
    for (int k = 0; k < channels; ++k)
        speakers.push_back ({ kSpeakerNames[k], SpeakerPosition::of (layoutKind, k) });
    loader = std::thread (
        [this, speakers, sampleRate]
        {
            HrirSet set;
            auto filters = std::make_unique<BinauralFilters>();
            if (set.load (HrirSet::kDefaultPath, sampleRate, true) && filters->build (set, speakers, kPartition, 0.0))
                renderer.publish (std::move (filters));
        });
}

void HeadphoneMonitor::choose (std::optional<bool> on)
{
    choice.store (on ? (int) *on : -1);
}

bool HeadphoneMonitor::isOn() const noexcept
{
    const int chosen = choice.load();
    return chosen >= 0 ? chosen == 1 : onByDefault (deviceOutputs.load(), layoutChannels.load());
}

void HeadphoneMonitor::process (const float* const* speakers, juce::AudioBuffer<float>& buffer, int frames) noexcept
{
    // The Standalone's player hands over a buffer of the device's channels, whatever the layout.
    deviceOutputs.store (buffer.getNumChannels(), std::memory_order_relaxed);
    if (!isOn() || buffer.getNumChannels() < 2 || channels == 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    const bool heard = renderer.process (speakers, frames, left, right);
    ready.store (heard, std::memory_order_relaxed);
    if (!heard)
    {
        buffer.copyFrom (0, 0, speakers[L], frames);
        buffer.copyFrom (1, 0, speakers[R], frames);
    }
    for (int c = 2; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, frames);
}
} // namespace orvane
