// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCount.h"
#include "BinauralFixture.h"

#include "PluginProcessor.h"
#include "StubAudioDevice.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <ebur128.h>

#include <functional>

using namespace binauraltest;

namespace
{
/** The Standalone's processor played through the framework's player on a stub device. */
struct StandaloneRun
{
    std::unique_ptr<orvane::SimpleGainAudioProcessor> processor;
    std::vector<Signal> outputs;

    /** `beforeBlock`, if given, is called with each block's index before it plays. */
    StandaloneRun (int deviceOutputs, std::optional<bool> headphones, const Signal& left, const Signal& right,
                   const std::function<void (size_t, orvane::HeadphoneMonitor&)>& beforeBlock = {})
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<orvane::SimpleGainAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        StubAudioDevice device (2, deviceOutputs);
        juce::AudioProcessorPlayer player;
        player.audioDeviceAboutToStart (&device);
        player.setProcessor (processor.get());
        auto* monitor = processor->headphoneMonitor();
        monitor->choose (headphones);
        monitor->waitUntilLoaded(); // the set is then waiting for the first block

        outputs.assign ((size_t) deviceOutputs, Signal (left.size()));
        for (size_t start = 0; start + StubAudioDevice::kBlock <= left.size(); start += StubAudioDevice::kBlock)
        {
            const float* in[2] = { left.data() + start, right.data() + start };
            std::vector<float*> out;
            for (auto& channel : outputs)
                out.push_back (channel.data() + start);
            if (beforeBlock)
                beforeBlock (start / StubAudioDevice::kBlock, *monitor);
            player.audioDeviceIOCallbackWithContext (in, 2, out.data(), deviceOutputs, StubAudioDevice::kBlock, {});
        }
        player.setProcessor (nullptr);
    }
};
} // namespace

TEST (HeadphoneMonitor, OnlyTheStandaloneHasOne)
{
    orvane::SimpleGainAudioProcessor plugin;
    EXPECT_EQ (plugin.headphoneMonitor(), nullptr);
}

// On by default when the device has fewer outputs than the layout has channels; the user's choice wins.
TEST (HeadphoneMonitor, DefaultFollowsTheDevicesOutputs)
{
    const auto input = noise (2048, 1);
    const struct
    {
        int outputs;
        std::optional<bool> chosen;
        bool on;
    } cases[] = { { 2, {}, true }, { 12, {}, false }, { 2, false, false }, { 12, true, true } };
    for (const auto& c : cases)
    {
        StandaloneRun run (c.outputs, c.chosen, input, input);
        EXPECT_EQ (run.processor->headphoneMonitor()->isOn(), c.on) << c.outputs << " outputs";
    }
}

// On two outputs the Standalone still renders 7.1.4 and plays its preview; on twelve with the
// switch on, the first two carry the same preview and the rest are silent.
TEST (HeadphoneMonitor, FirstTwoOutputsCarryThePreviewOfTheFullBed)
{
    SKIP_WITHOUT_DEFAULT_SET();
    const size_t n = 24 * StubAudioDevice::kBlock;
    const auto left = noise (n, 2), right = noise (n, 3);
    const StandaloneRun bed (12, false, left, right);
    const StandaloneRun laptop (2, {}, left, right);
    const StandaloneRun studio (12, true, left, right);

    // The bed as the speakers play it, through the same filters.
    const auto layout = layoutChannels (orvane::Layout714);
    std::vector<Signal> speakers;
    for (int k = 0; k < orvane::kNumSpeakers; ++k)
        speakers.push_back (bed.outputs[(size_t) bed.processor->routing().speakerChannel[k]]);
    auto filters = std::make_unique<orvane::BinauralFilters>();
    ASSERT_TRUE (filters->build (defaultSet (48000.0, true), layout, orvane::HeadphoneMonitor::kPartition, 0.0));
    orvane::BinauralRenderer renderer;
    renderer.prepare ((int) layout.size(), orvane::HeadphoneMonitor::kPartition, filters->partitions());
    renderer.publish (std::move (filters));
    Ears expected { Signal (n), Signal (n) };
    std::vector<const float*> in;
    for (auto& s : speakers)
        in.push_back (s.data());
    renderer.process (in.data(), (int) n, expected.left.data(), expected.right.data());
    ASSERT_GT (rms (expected.left), 0.01);

    // After the preview has faded in, each block is the bed's preview, held back by the limiter
    // and at the gain that matches its loudness; once settled the gain moves slowly, so it fits each block.
    const auto fade = (size_t) (orvane::HeadphoneMonitor::kFadeSeconds * 48000.0);
    const auto lag = (size_t) (laptop.processor->headphoneMonitor()->latency() - orvane::HeadphoneMonitor::kPartition);
    for (const auto* run : { &laptop, &studio })
    {
        for (size_t start = 8 * StubAudioDevice::kBlock; start < n; start += StubAudioDevice::kBlock)
        {
            double cross = 0.0, power = 0.0;
            for (size_t i = start; i < start + StubAudioDevice::kBlock; ++i)
                for (const auto& [out, ear] : { std::pair (&run->outputs[0], &expected.left),
                                                std::pair (&run->outputs[1], &expected.right) })
                {
                    cross += (double) (*out)[i] * (*ear)[i - lag];
                    power += (double) (*ear)[i - lag] * (*ear)[i - lag];
                }
            const double gain = cross / power;
            double residual = 0.0;
            for (size_t i = start; i < start + StubAudioDevice::kBlock; ++i)
                residual += std::pow (run->outputs[0][i] - gain * expected.left[i - lag], 2.0) +
                            std::pow (run->outputs[1][i] - gain * expected.right[i - lag], 2.0);
            ASSERT_LT (std::sqrt (residual / power), 1.0e-3) << "block at " << start;
            ASSERT_GT (gain, 0.1);
        }
        for (size_t c = 2; c < run->outputs.size(); ++c)
            EXPECT_EQ (rms (run->outputs[c], fade), 0.0) << "output " << c;
    }
}

namespace
{
/** The integrated loudness and the true peak of a stretch of a stereo signal, by libebur128. */
struct Measured
{
    double lufs, dbtp;
};

Measured measure (const Signal& left, const Signal& right, size_t from, size_t to)
{
    auto* state = ebur128_init (2, 48000, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    std::vector<float> frames;
    for (size_t i = from; i < to; ++i)
        frames.insert (frames.end(), { left[i], right[i] });
    ebur128_add_frames_float (state, frames.data(), to - from);
    Measured m {};
    ebur128_loudness_global (state, &m.lufs);
    double peak = 0.0;
    for (unsigned c = 0; c < 2; ++c)
    {
        double p = 0.0;
        ebur128_true_peak (state, c, &p);
        peak = std::max (peak, p);
    }
    ebur128_destroy (&state);
    m.dbtp = db (peak);
    return m;
}

Signal sine (size_t n, double hz, double amplitude)
{
    Signal s (n);
    for (size_t i = 0; i < n; ++i)
        s[i] = (float) (amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / 48000.0));
    return s;
}
} // namespace

// The preview plays at the loudness of the stereo it comes from, where it used to be 7 to 9 dB
// louder; where that would take it over the ceiling (a full-scale sine), the limiter holds its
// true peak there instead, and nothing clips.
TEST (HeadphoneMonitor, PreviewTakesTheInputsLoudnessUnderTheCeiling)
{
    SKIP_WITHOUT_DEFAULT_SET();
    constexpr size_t n = 200 * StubAudioDevice::kBlock; // a little over 2 s
    const struct
    {
        const char* name;
        Signal left, right;
        double lufsWithin; // of the input's
    } cases[] = {
        { "a centred tone at -20 dBFS", sine (n, 440.0, 0.1), sine (n, 440.0, 0.1), 0.5 },
        { "noise", noise (n, 5, 0.3f), noise (n, 6, 0.3f), 0.5 },
        { "a full-scale sine", sine (n, 997.0, 1.0), sine (n, 997.0, 1.0), 2.0 },
    };
    for (const auto& c : cases)
    {
        const StandaloneRun run (2, true, c.left, c.right);
        const auto lag = (size_t) run.processor->headphoneMonitor()->latency();
        const auto input = measure (c.left, c.right, n / 2 - lag, n - lag);
        const auto preview = measure (run.outputs[0], run.outputs[1], n / 2, n);
        EXPECT_NEAR (preview.lufs, input.lufs, c.lufsWithin) << c.name;
        // From the preview's first blocks on, once the plain L and R that play while it settles have faded out.
        const auto whole = measure (run.outputs[0], run.outputs[1], 8 * StubAudioDevice::kBlock, n);
        EXPECT_LE (whole.dbtp, orvane::HeadphoneMonitor::kCeilingDbtp + 0.05) << c.name;
    }
}

namespace
{
/** The largest sample-to-sample step of `s` from `from` to `to`. */
double largestStep (const Signal& s, size_t from, size_t to)
{
    double largest = 0.0;
    for (size_t i = from + 1; i < to; ++i)
        largest = std::max (largest, (double) std::abs (s[i] - s[i - 1]));
    return largest;
}
} // namespace

// Switched while a tone plays, both ways, the outputs glide from one to the other: no step is
// larger than the tone's own, as the preview and the plain L and R each play it.
TEST (HeadphoneMonitor, SwitchingFadesWithoutAStep)
{
    SKIP_WITHOUT_DEFAULT_SET();
    constexpr size_t kBlocks = 90, kOffAt = 30, kOnAt = 60, kBlock = StubAudioDevice::kBlock;
    Signal tone (kBlocks * kBlock);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 48000.0);

    const StandaloneRun run (2, true, tone, tone,
                             [&] (size_t block, orvane::HeadphoneMonitor& monitor)
                             {
                                 if (block == kOffAt || block == kOnAt)
                                     monitor.choose (block == kOnAt);
                             });
    for (const auto& ear : run.outputs)
    {
        const double preview = largestStep (ear, 20 * kBlock, kOffAt * kBlock);
        const double plain = largestStep (ear, (kOffAt + 5) * kBlock, kOnAt * kBlock);
        ASSERT_GT (std::min (preview, plain), 0.01);
        const double bound = 1.02 * std::max (preview, plain);
        EXPECT_LE (largestStep (ear, (kOffAt - 1) * kBlock, (kOffAt + 5) * kBlock), bound) << "turning it off";
        EXPECT_LE (largestStep (ear, (kOnAt - 1) * kBlock, kBlocks * kBlock), bound) << "turning it on";
    }
}

// The preview's block allocates nothing, from the block that takes the set on.
TEST (HeadphoneMonitor, PreviewBlocksAllocateNothing)
{
    SKIP_WITHOUT_DEFAULT_SET();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    orvane::SimpleGainAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.prepareToPlay (48000.0, StubAudioDevice::kBlock);
    processor.headphoneMonitor()->choose (true);
    processor.headphoneMonitor()->waitUntilLoaded();

    const auto input = noise (StubAudioDevice::kBlock, 4);
    juce::AudioBuffer<float> buffer (2, StubAudioDevice::kBlock);
    juce::MidiBuffer midi;
    long allocations = 0;
    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data(), StubAudioDevice::kBlock);
        const orvane::testing::ThreadAllocationCount count;
        processor.processBlock (buffer, midi);
        allocations += count.count();
    }
    EXPECT_TRUE (processor.headphoneMonitor()->isReady());
    EXPECT_EQ (allocations, 0);
}
