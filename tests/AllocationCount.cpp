// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllocationCount.h"

#include <cstdlib>
#include <new>

// Replaces the allocator for the whole binary, and so for the plug-ins it loads;
// only a thread with a ThreadAllocationCount alive is counted.
namespace
{
thread_local long* counter = nullptr;

void* allocate (std::size_t size) noexcept
{
    if (counter != nullptr)
        ++*counter;
    return std::malloc (size == 0 ? 1 : size);
}
} // namespace

namespace orvane::testing
{
ThreadAllocationCount::ThreadAllocationCount()
{
    counter = &allocations;
}
ThreadAllocationCount::~ThreadAllocationCount()
{
    counter = nullptr;
}
} // namespace orvane::testing

void* operator new (std::size_t size)
{
    if (void* p = allocate (size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate (size);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
// <new> declares the sized forms only where the compiler has sized deallocation on.
#ifndef __cpp_sized_deallocation
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
