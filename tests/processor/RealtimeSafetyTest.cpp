// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCount.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

TEST (RealtimeSafety, TheCounterSeesProcessingAllocate)
{
    // A block longer than announced has to grow the buffers: the one allowed allocation.
    ProcessorRig rig (Set::create7point1point4(), 48000.0, 64);
    rig.buffer.setSize (12, 4096);
    const orvane::testing::ThreadAllocationCount allocations;
    rig.processor.processBlock (rig.buffer, rig.midi);
    EXPECT_GT (allocations.count(), 0);
}

TEST (RealtimeSafety, SteadyStateProcessingAllocatesNothing)
{
    const std::pair<const char*, Set> layouts[] = {
        { "7.1.4", Set::create7point1point4() },
        { "7.1.2", Set::create7point1point2() },
        { "7.1", Set::create7point1() },
        { "5.1", Set::create5point1() },
    };

    for (const auto& [name, layout] : layouts)
    {
        for (const auto& [mode, blockSize] :
             { std::pair { 0.0f, 1 }, { 0.0f, 64 }, { 0.0f, 512 }, { 1.0f, 1 }, { 1.0f, 64 }, { 1.0f, 512 } })
        {
            ProcessorRig rig (layout, 48000.0, blockSize);
            rig.processor.setJuceParam ("upmix_mode", mode);
            rig.processor.prepareToPlay (48000.0, blockSize);
            rig.buffer.setSize (rig.processor.getTotalNumOutputChannels(), blockSize);
            for (int b = 0; b < 4; ++b)
                rig.process (blockSize, testSine);

            long during = 0;
            const orvane::testing::ThreadAllocationCount allocations;
            for (int b = 0; b < 200; ++b)
            {
                // Parameter changes between blocks make the engine recompute and redesign.
                if (b % 50 == 0)
                {
                    rig.processor.setJuceParam ("lfe_freq", 60.0f + (float) b * 0.1f);
                    rig.processor.setJuceParam ("ui_tilt", (float) b / 400.0f);
                    rig.processor.setJuceParam ("out_gain", -(float) b / 50.0f);
                }

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        rig.buffer.setSample (ch, i, testSine (ch, rig.position + i));

                const auto before = allocations.count();
                rig.processor.processBlock (rig.buffer, rig.midi);
                during += allocations.count() - before;
                rig.position += blockSize;
            }

            EXPECT_EQ (during, 0) << name << " with blocks of " << blockSize << ", upmix mode " << mode;
        }
    }
}
} // namespace
