// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCount.h"
#include "MessagePump.h"
#include "ProcessorInternals.h"
#include "ProcessorRig.h"
#include "RealtimeWatch.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
using Set = juce::AudioChannelSet;

TEST (RealtimeSafety, TheCounterSeesProcessingAllocate)
{
    // A block longer than announced has to grow the buffers: the one allowed allocation.
    ProcessorRig rig (Set::create7point1point4(), 48000.0, 64);
    // Sized before counting begins, so the growth that is counted comes from processBlock and not
    // from the test's own buffer.
    rig.buffer.setSize (12, 4096);
    const orvane::testing::ThreadAllocationCount allocations;
    rig.processor.processBlock (rig.buffer, rig.midi);
    // Shows that the counter works. One that stayed at zero would let the steady state test below
    // pass whatever the processor did.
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
        // Each layout runs in matrix (0) and spectral (1) mode, from single samples up to blocks
        // of 512.
        for (const auto& [mode, blockSize] :
             { std::pair { 0.0f, 1 }, { 0.0f, 64 }, { 0.0f, 512 }, { 1.0f, 1 }, { 1.0f, 64 }, { 1.0f, 512 } })
        {
            ProcessorRig rig (layout, 48000.0, blockSize);
            rig.processor.setJuceParam ("upmix_mode", mode);
            // The rig has already prepared in the default mode. Preparing again makes the chosen
            // mode the starting one, so no mode switch falls into the count.
            rig.processor.prepareToPlay (48000.0, blockSize);
            rig.buffer.setSize (rig.processor.getTotalNumOutputChannels(), blockSize);
            // Four blocks outside the count, so that anything set up on first use is done before
            // measuring.
            for (int b = 0; b < 4; ++b)
                rig.process (blockSize, testSine);

            long during = 0;
            const orvane::testing::ThreadAllocationCount allocations;
            for (int b = 0; b < 200; ++b)
            {
                // Parameter changes between blocks make the engine recompute and redesign.
                if (b % 50 == 0)
                {
                    // At blocks 0, 50, 100 and 150 this gives 60, 65, 70 and 75 Hz, tilts from 0
                    // to 0.375 and gains from 0 to -3 dB, all inside their ranges.
                    rig.processor.setJuceParam ("lfe_freq", 60.0f + (float) b * 0.1f);
                    rig.processor.setJuceParam ("ui_tilt", (float) b / 400.0f);
                    rig.processor.setJuceParam ("out_gain", -(float) b / 50.0f);
                }

                // Filled by hand instead of through rig.process, so that only processBlock lies
                // between the two readings of the counter.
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
TEST (RealtimeSafety, TheWatchSeesASystemCallAndALock)
{
    std::mutex mutex;
    const auto report = orvane::testing::RealtimeWatch::run (
        [&]
        {
            // Taking a free mutex normally makes no system call, so locks have to be counted apart
            // from calls. One of each is expected, which shows that the watch sees both.
            const std::scoped_lock lock (mutex);
            ::getppid();
        });
    if (!report.supported)
        GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ (report.systemCalls, 1);
    EXPECT_EQ (report.locks, 1);
}

/** Tells the message thread of a change, as the VST3 wrapper does for a new latency. */
struct WrapperListener
    : juce::AudioProcessorListener
    , juce::AsyncUpdater
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    // Triggering the update can post a message, which takes locks and may call the system. If
    // processing itself announced the new latency, the watch would count it here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override {}
};

TEST (RealtimeSafety, AModeSwitchMakesNoSystemCallAndTakesNoLockInProcessing)
{
    for (const float to : { 1.0f, 0.0f })
    {
        ProcessorRig rig (Set::create7point1point4(), 48000.0, 512);
        WrapperListener wrapper;
        rig.processor.addListener (&wrapper);
        // Prepared in the opposite mode, so that setting `to` further down is a real switch in
        // both rounds.
        rig.processor.setJuceParam ("upmix_mode", 1.0f - to);
        rig.processor.prepareToPlay (48000.0, 512);
        rig.buffer.setSize (12, 512);
        rig.run (0.1, 512, testSine);

        // A host's change on its own thread; the host is told on the message thread.
        std::thread host ([&] { rig.processor.parameters.getParameter ("upmix_mode")->setValueNotifyingHost (to); });
        host.join();
        // The spectral path delays by one sample less than its transform size, the matrix by none.
        const int told = to == 1.0f ? orvane::SteeredUpmix::fftSizeFor (48000.0) - 1 : 0;
        // The message thread has to report the new latency before the audio may switch. Waiting
        // here keeps that message out of the watched stretch and lets the switch itself fall
        // inside it.
        pumpUntil ([&] { return rig.processor.getLatencySamples() == told; });

        const auto report = orvane::testing::RealtimeWatch::run (
            [&]
            {
                // The buffer is reused without new input, which keeps the test's own work out of
                // the watch. 200 blocks are 102,400 samples, over two seconds.
                for (int b = 0; b < 200; ++b)
                    rig.processor.processBlock (rig.buffer, rig.midi);
            });
        // Removed ahead of the skip below, because the wrapper is destroyed before the rig and the
        // processor would otherwise hold a dangling pointer.
        rig.processor.removeListener (&wrapper);
        if (!report.supported)
            GTEST_SKIP() << "no seccomp filter here";

        EXPECT_EQ (report.systemCalls, 0) << "into mode " << to << ", the first was number " << report.firstSystemCall;
        EXPECT_EQ (report.locks, 0) << "into mode " << to;
        // Without this check a switch that never took place would pass the two above.
        EXPECT_EQ (orvane::ProcessorInternals::spectralRuns (rig.processor), to == 1.0f) << "it switched";
    }
}
} // namespace
