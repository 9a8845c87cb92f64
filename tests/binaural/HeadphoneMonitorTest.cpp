// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCount.h"
#include "BinauralFixture.h"

#include "PluginProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

using namespace binauraltest;

namespace
{
/** A device as the framework's player sees one: so many inputs and outputs at 48 kHz, 512-sample blocks. */
class StubDevice final : public juce::AudioIODevice
{
public:
    StubDevice (int ins, int outs) : juce::AudioIODevice ("stub", "stub"), inputs (ins), outputs (outs) {}

    juce::StringArray getOutputChannelNames() override { return names (outputs); }
    juce::StringArray getInputChannelNames() override { return names (inputs); }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { kBlock }; }
    int getDefaultBufferSize() override { return kBlock; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return kBlock; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return bits (outputs); }
    juce::BigInteger getActiveInputChannels() const override { return bits (inputs); }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    static constexpr int kBlock = 512;

private:
    static juce::StringArray names (int n)
    {
        juce::StringArray result;
        for (int i = 0; i < n; ++i)
            result.add (juce::String (i + 1));
        return result;
    }
    static juce::BigInteger bits (int n)
    {
        juce::BigInteger result;
        result.setRange (0, n, true);
        return result;
    }
    int inputs, outputs;
};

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

        StubDevice device (2, deviceOutputs);
        juce::AudioProcessorPlayer player;
        player.audioDeviceAboutToStart (&device);
        player.setProcessor (processor.get());
        auto* monitor = processor->headphoneMonitor();
        monitor->choose (headphones);
        monitor->waitUntilLoaded(); // the set is then waiting for the first block

        outputs.assign ((size_t) deviceOutputs, Signal (left.size()));
        for (size_t start = 0; start + StubDevice::kBlock <= left.size(); start += StubDevice::kBlock)
        {
            const float* in[2] = { left.data() + start, right.data() + start };
            std::vector<float*> out;
            for (auto& channel : outputs)
                out.push_back (channel.data() + start);
            if (beforeBlock)
                beforeBlock (start / StubDevice::kBlock, *monitor);
            player.audioDeviceIOCallbackWithContext (in, 2, out.data(), deviceOutputs, StubDevice::kBlock, {});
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
    const size_t n = 24 * StubDevice::kBlock;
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

    // After the preview has faded in.
    const auto fade = (size_t) (orvane::HeadphoneMonitor::kFadeSeconds * 48000.0);
    for (const auto* run : { &laptop, &studio })
    {
        for (size_t i = fade; i < n; ++i)
        {
            ASSERT_NEAR (run->outputs[0][i], expected.left[i], 1.0e-5f) << i;
            ASSERT_NEAR (run->outputs[1][i], expected.right[i], 1.0e-5f) << i;
        }
        for (size_t c = 2; c < run->outputs.size(); ++c)
            EXPECT_EQ (rms (run->outputs[c], fade), 0.0) << "output " << c;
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
    constexpr size_t kBlocks = 90, kOffAt = 30, kOnAt = 60, kBlock = StubDevice::kBlock;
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
    processor.prepareToPlay (48000.0, StubDevice::kBlock);
    processor.headphoneMonitor()->choose (true);
    processor.headphoneMonitor()->waitUntilLoaded();

    const auto input = noise (StubDevice::kBlock, 4);
    juce::AudioBuffer<float> buffer (2, StubDevice::kBlock);
    juce::MidiBuffer midi;
    long allocations = 0;
    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input.data(), StubDevice::kBlock);
        const orvane::testing::ThreadAllocationCount count;
        processor.processBlock (buffer, midi);
        allocations += count.count();
    }
    EXPECT_TRUE (processor.headphoneMonitor()->isReady());
    EXPECT_EQ (allocations, 0);
}
