// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "binaural/BinauralRenderer.h"
#include "binaural/LoudnessMatch.h"
#include "binaural/TruePeakLimiter.h"
#include "processor/SpeakerLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace orvane
{
/** The Standalone's headphone preview: the bed the processor renders, heard through the default
    HRIR set on the device's first two outputs, the others silent. The set loads on a thread of
    its own whenever the layout or rate changes; until it is ready the first two outputs carry the
    plain L and R. On by default when the device has fewer outputs than the layout has channels.
    A switch fades between the preview and the plain outputs rather than stepping. The preview
    plays at the loudness of the stereo input, a true-peak limiter keeping it under the ceiling;
    the plain outputs are left as they are. */
class HeadphoneMonitor
{
public:
    /** Partitions of this many samples: the preview lags the bed by as much. */
    static constexpr int kPartition = 512;

    /** Sets longer than this many partitions are not played; KEMAR needs three at 48 kHz. */
    static constexpr int kMaxPartitions = 16;

    /** How long a switch takes to fade the preview in or out. */
    static constexpr double kFadeSeconds = 0.015;

    /** The preview's true peak at most, in dBTP: under full scale with room for the converter's
        own reconstruction. */
    static constexpr double kCeilingDbtp = -1.0;

    ~HeadphoneMonitor();

    static bool onByDefault (int deviceOutputs, int layoutChannels) { return deviceOutputs < layoutChannels; }

    /** Off the audio thread, with it stopped: sizes everything for a layout and starts loading the set. */
    void prepare (int layoutKind, double sampleRate);

    /** The user's switch; none follows the device. Any thread. */
    void choose (std::optional<bool> on);

    /** Whether the preview plays, by the user's switch or the device's outputs. */
    bool isOn() const noexcept;

    /** Whether the set has arrived on the audio thread. */
    bool isReady() const noexcept { return ready.load (std::memory_order_relaxed); }

    /** The audio thread's block: `speakers` by speaker index, rendered from the stereo `input`
        heard at `inputGain` (the output gain), whose loudness the preview takes. When on, writes the
        ears to the buffer's first two channels and silences the rest; when off, leaves the buffer as
        it is. Off and faded out, nothing is rendered; turned on again, the preview starts afresh and
        fades in once it no longer hears the silence it started from. */
    void process (const float* const* speakers, const float* const* input, float inputGain,
                  juce::AudioBuffer<float>& buffer, int frames) noexcept;

    /** How far the preview lags the bed. */
    int latency() const noexcept { return kPartition + limiter.latency(); }

    /** Waits for a load under way; for tests and teardown. */
    void waitUntilLoaded();

private:
    /** Moves `share` one sample towards `target` at the fade's pace. */
    float step (float share, float target) const noexcept;

    BinauralRenderer renderer;
    LoudnessMatch match;
    TruePeakLimiter limiter;
    float matchedGain = 1.0f; // the gain at the end of the last block
    std::vector<float> ears[2]; // one partition of the preview at a time
    float fadeStep = 1.0f; // share per sample
    float previewShare = 0.0f; // of the ears against the plain L and R; the audio thread's
    float mutedShare = 0.0f; // of the outputs past the first two that is silenced; likewise
    int rendered = 0; // frames rendered since the preview last started, up to its settling time
    bool idle = true; // off and faded out, with nothing rendered
    std::thread loader;
    int channels = 0;
    std::atomic<int> choice { -1 }; // -1 follows the device, 0 off, 1 on
    std::atomic<int> deviceOutputs { 0 }; // none until a device has played
    std::atomic<int> layoutChannels { kLayoutChannels[Layout714] }; // the processor's own until prepared
    std::atomic<bool> ready { false };
};
} // namespace orvane
