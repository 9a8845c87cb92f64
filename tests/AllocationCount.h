// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace orvane::testing
{
/** Counts the heap allocations the constructing thread makes while it lives;
    other threads are not counted. This binary's global operator new reports to it. */
class ThreadAllocationCount
{
public:
    ThreadAllocationCount();
    ~ThreadAllocationCount();

    long count() const noexcept { return allocations; }

private:
    long allocations = 0;
};
} // namespace orvane::testing
