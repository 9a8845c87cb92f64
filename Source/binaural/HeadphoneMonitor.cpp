// SPDX-License-Identifier: GPL-3.0-or-later
#include "binaural/HeadphoneMonitor.h"

#include "processor/SpeakerPositions.h"

#include <algorithm>

namespace orvane
{
// Crossfades the device's first two outputs to a headphone render of the speakers while muting the
// others. Preparing starts a background thread that loads the filters and publishes them to the
// renderer; until they arrive, processing leaves the plain signal in place. Each block is
// rendered, level-matched against the input, limited and then mixed in by a share that moves a
// little per sample. The loader uses this object, so it is joined before destruction and before
// another preparation.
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
    // Must come first: an earlier loader could otherwise publish into the renderer while its
    // buffers are being resized.
    waitUntilLoaded();
    channels = kLayoutChannels[layoutKind];
    layoutChannels.store (channels);
    ready.store (false);
    renderer.prepare (channels, kPartition, kMaxPartitions);
    for (auto& ear : ears)
        ear.assign ((size_t) kPartition, 0.0f);
    match.prepare (sampleRate, kPartition);
    limiter.prepare (sampleRate, kCeilingDbtp);
    matchedGain = 1.0f;
    // A fade of 480 samples moves the share by 1/480 per sample. The lower bound of one sample
    // caps the step at 1.
    fadeStep = (float) (1.0 / std::max (1.0, kFadeSeconds * sampleRate));
    previewShare = mutedShare = 0.0f;
    idle = true;

    // The layout's speakers are the first of the speaker indices, in order.
    std::vector<BinauralChannel> speakers;
    for (int k = 0; k < channels; ++k)
        speakers.push_back ({ kSpeakerNames[k], SpeakerPosition::of (layoutKind, k) });
    // The speakers and rate are captured by value because this method returns while the thread
    // still runs. If loading or building fails, nothing is published and the plain outputs remain.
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
    // Three states in one atomic: 1 for on, 0 for off and -1 for no choice, which leaves the
    // decision to the default.
    choice.store (on ? (int) *on : -1);
}

bool HeadphoneMonitor::isOn() const noexcept
{
    const int chosen = choice.load();
    return chosen >= 0 ? chosen == 1 : onByDefault (deviceOutputs.load(), layoutChannels.load());
}

float HeadphoneMonitor::step (float share, float target) const noexcept
{
    // Clamping lands exactly on the target instead of hovering around it; the idle test in
    // process() compares the shares with 0 exactly.
    return share < target ? std::min (target, share + fadeStep) : std::max (target, share - fadeStep);
}

void HeadphoneMonitor::process (const float* const* speakers, const float* const* input, float inputGain,
                                juce::AudioBuffer<float>& buffer, int frames) noexcept
{
    // The Standalone's player hands over a buffer of the device's channels, whatever the layout.
    deviceOutputs.store (buffer.getNumChannels(), std::memory_order_relaxed);
    if (buffer.getNumChannels() < 2 || channels == 0)
        return;

    const bool on = isOn();
    // Switching off does not stop the work at once: rendering goes on until both fades have
    // reached zero.
    if (!on && previewShare == 0.0f && mutedShare == 0.0f)
    {
        idle = true;
        return;
    }
    if (idle)
    {
        // Nothing of what came before is heard again: each part starts from silence.
        idle = false;
        rendered = 0;
        renderer.reset();
        match.reset();
        limiter.reset();
        matchedGain = 1.0f;
    }

    const int outputs = buffer.getNumChannels();
    for (int done = 0; done < frames;)
    {
        // The ear buffers hold one partition, so longer host blocks are processed in pieces.
        const int n = std::min (kPartition, frames - done);
        const float* bed[kNumSpeakers];
        for (int k = 0; k < channels; ++k)
            bed[k] = speakers[k] + done;
        const bool heard = renderer.process (bed, n, ears[0].data(), ears[1].data());
        ready.store (heard, std::memory_order_relaxed);
        // With partitions of 256 samples, 4 of them, and a limiter latency of 64, this is 256 * 5
        // + 64 = 1344 samples.
        const int settling = renderer.settlingFrames() + limiter.latency();
        if (heard)
        {
            // Counts only samples rendered with filters, and stops at the settling length so it
            // cannot grow without bound.
            rendered = std::min (settling, rendered + n);
            // The gain glides across the block to where the match has moved it.
            const float target = match.process (input[0] + done, input[1] + done, inputGain, ears[0].data(),
                                                ears[1].data(), n);
            // The ramp ends on the target at the last sample, where the next piece begins. From
            // 1.0 to 0.8 over 4 samples the gains are 0.95, 0.9, 0.85 and 0.8.
            for (auto& ear : ears)
                for (int i = 0; i < n; ++i)
                    ear[(size_t) i] *= matchedGain + (target - matchedGain) * (float) (i + 1) / (float) n;
            matchedGain = target;
            // Limiting follows the gain, so a boost from the match is still held by the ceiling.
            limiter.process (ears[0].data(), ears[1].data(), n);
        }

        // Until the set is there, and the preview has settled, the first two outputs keep the plain L and R.
        const float previewTarget = on && heard && rendered >= settling ? 1.0f : 0.0f,
                    mutedTarget = on ? 1.0f : 0.0f;
        float share = previewShare;
        for (int ear = 0; ear < 2; ++ear)
        {
            float* out = buffer.getWritePointer (ear, done);
            // Each ear restarts from the stored share, so left and right get the same ramp; the
            // result is stored only after both.
            share = previewShare;
            for (int i = 0; i < n; ++i)
            {
                share = step (share, previewTarget);
                out[i] = (1.0f - share) * out[i] + share * ears[ear][(size_t) i];
            }
        }
        float muted = mutedShare;
        for (int c = 2; c < outputs; ++c)
        {
            float* out = buffer.getWritePointer (c, done);
            muted = mutedShare;
            for (int i = 0; i < n; ++i)
            {
                muted = step (muted, mutedTarget);
                out[i] *= 1.0f - muted;
            }
        }
        previewShare = share;
        // With two outputs the muting loop never runs, so a share left from a wider device would
        // stay put and keep the monitor from going idle. Taking the target directly avoids that.
        mutedShare = outputs > 2 ? muted : mutedTarget;
        done += n;
    }
}
} // namespace orvane
