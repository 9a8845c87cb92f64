// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation in this binary goes through here, so a test can count them.
namespace
{
std::atomic<long> allocations { 0 };
} // namespace

void* operator new (std::size_t size)
{
    allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    allocations.fetch_add (1, std::memory_order_relaxed);
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept
{
    return operator new (size, t);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

namespace
{
using Set = juce::AudioChannelSet;

TEST (RealtimeSafety, TheCounterSeesProcessingAllocate)
{
    // A block longer than announced has to grow the buffers: the one allowed allocation.
    ProcessorRig rig (Set::create7point1point4(), 48000.0, 64);
    rig.buffer.setSize (12, 4096);
    const auto before = allocations.load();
    rig.processor.processBlock (rig.buffer, rig.midi);
    EXPECT_GT (allocations.load() - before, 0);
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
        for (int blockSize : { 1, 64, 512 })
        {
            ProcessorRig rig (layout, 48000.0, blockSize);
            rig.buffer.setSize (rig.processor.getTotalNumOutputChannels(), blockSize);
            for (int b = 0; b < 4; ++b)
                rig.process (blockSize, testSine);

            long during = 0;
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

                const auto before = allocations.load();
                rig.processor.processBlock (rig.buffer, rig.midi);
                during += allocations.load() - before;
                rig.position += blockSize;
            }

            EXPECT_EQ (during, 0) << name << " with blocks of " << blockSize;
        }
    }
}
} // namespace
