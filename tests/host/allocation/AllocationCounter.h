#pragma once

/**
    Counts the allocations the calling thread makes while a ScopedAllocationCount exists:
    operator new (every form) and the C allocator (malloc, calloc, realloc, the aligned forms).
    The replacements live in this test program; on Linux they also take the place of the ones a
    loaded plug-in module calls, so the count includes what the plug-in allocates.
*/
namespace AllocationCounter
{
struct Counts
{
    int operatorNew = 0;
    int cAllocator = 0;

    int total() const noexcept   { return operatorNew + cAllocator; }
};

class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    Counts counts() const;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};
}
