// SPDX-License-Identifier: GPL-3.0-or-later
#include "processor/DirectionEnergyFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace orvane;

namespace
{
DirectionEnergy filledWith (float value)
{
    DirectionEnergy e;
    for (auto& band : e.direct)
        for (auto& cell : band)
            cell = value;
    for (auto& pair : e.ambientByPair)
        pair = value;
    e.directTotal = e.ambientTotal = value;
    return e;
}

bool allEqual (const DirectionEnergy& e)
{
    const float v = e.directTotal;
    for (const auto& band : e.direct)
        for (float cell : band)
            if (cell != v)
                return false;
    for (float pair : e.ambientByPair)
        if (pair != v)
            return false;
    return e.ambientTotal == v;
}
} // namespace

TEST (DirectionEnergyFeed, AReaderTakesEachNewRecordOnce)
{
    DirectionEnergyFeed feed;
    DirectionEnergyFeed::Reader reader (feed);
    DirectionEnergy got;
    EXPECT_FALSE (reader.read (got)) << "nothing published yet";

    feed.publish (filledWith (1.0f));
    feed.publish (filledWith (2.0f));
    ASSERT_TRUE (reader.read (got));
    EXPECT_EQ (got.direct[2][12], 2.0f) << "the newest";
    EXPECT_FALSE (reader.read (got)) << "already taken";
}

// A writer that never waits and a reader that copies while it writes: every record the reader
// takes is one the writer published, never parts of two.
TEST (DirectionEnergyFeed, AReaderNeverTakesATornRecord)
{
    DirectionEnergyFeed feed;
    std::atomic<bool> over { false }, started { false };
    std::thread writer (
        [&]
        {
            for (int i = 1; !over.load (std::memory_order_relaxed); ++i)
            {
                feed.publish (filledWith ((float) i));
                started.store (true, std::memory_order_relaxed);
            }
        });
    while (!started.load())
        std::this_thread::yield();

    // A loaded machine may hold either thread back for a while; the count of tries only bounds a hang.
    DirectionEnergyFeed::Reader reader (feed);
    DirectionEnergy got;
    int taken = 0, torn = 0;
    for (long i = 0; i < 100000000L && taken < 500; ++i)
        if (reader.read (got))
            ++taken, torn += allEqual (got) ? 0 : 1;
    over = true;
    writer.join();

    EXPECT_GT (taken, 0);
    EXPECT_EQ (torn, 0);
}
