// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCount.h"
#include "HostHarness.h"

using namespace hostharness;
using orvane::testing::ThreadAllocationCount;

// Plays blocks through the built plug-in as VST3 and as LV2 and requires that processing makes no
// heap allocation on the calling thread. Warm-up blocks run first, so that one-time allocations
// stay out of the count.
TEST (AudioThreadAllocation, NoneInTheSteadyStateThroughEitherWrapper)
{
    constexpr int kWarmUpBlocks = 16;
    constexpr int kCountedBlocks = 100;

    for (auto format : { Format::vst3, Format::lv2 })
    {
        for (const auto& [mode, blockSize] : { std::pair { 0.0f, 64 }, { 0.0f, 512 }, { 1.0f, 512 } })
        {
            SCOPED_TRACE (juce::String (formatName (format)) + " at " + juce::String (blockSize) + ", upmix mode " +
                          juce::String (mode));
            auto instance = loadInUpmixMode (format, mode, blockSize);
            ASSERT_NE (instance, nullptr);

            // Input and output share one buffer, so it needs the larger channel count.
            const int width = std::max (instance->getTotalNumOutputChannels(), instance->getTotalNumInputChannels());
            juce::AudioBuffer<float> block (width, blockSize);
            juce::MidiBuffer midi;
            const auto play = [&]
            {
                // The previous block's output is still in the buffer and would otherwise be fed
                // back as input.
                block.clear();
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));
                instance->processBlock (block, midi);
            };

            for (int b = 0; b < kWarmUpBlocks; ++b)
                play();
            // Only the mode at 1 reports latency, so a mode that failed to arrive shows up here.
            EXPECT_EQ (instance->getLatencySamples() > 0, mode > 0.5f) << "the mode reached the plug-in";

            // Lives outside the counting scope so that the check and its message are not counted.
            long allocations = 0;
            {
                ThreadAllocationCount count;
                for (int b = 0; b < kCountedBlocks; ++b)
                    play();
                allocations = count.count();
            }

            EXPECT_EQ (allocations, 0) << (double) allocations / kCountedBlocks << " per block";
            instance->releaseResources();
        }
    }
}
