/*
 * Replaces the C allocator entry points and every global operator new and delete form. On a thread
 * whose thread-local flag is on, each call adds one to one of two shared atomic counters. The C
 * functions count and then forward to glibc's __libc_ allocators. operator new counts itself and
 * calls those same __libc_ functions, never the replaced malloc, so one new is counted once and
 * only as operator new. ScopedAllocationCount zeroes both counters and switches the calling thread
 * on, and its destructor switches it off.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// operator new takes its memory from glibc's own allocator directly, not through malloc, so that
// one operator new is counted once, as operator new, and a malloc called by the plug-in (JUCE's
// HeapBlock, so every AudioBuffer) is counted as the C allocator.
namespace
{
// Off by default, so allocations made outside a scope, or on threads that never opened one, are
// not counted.
thread_local bool countOnThisThread = false;
// Shared by all threads: every thread with counting on adds to the same totals, which any scope
// reads and any new scope resets.
std::atomic<int> operatorNewCount { 0 }, cAllocatorCount { 0 };

void count (std::atomic<int>& counter) noexcept
{
    if (countOnThisThread)
        counter.fetch_add (1);
}
}

extern "C"
{
    // glibc's own allocator entry points, declared so the replacements below reach the real
    // allocator without calling themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)                               { count (cAllocatorCount); return __libc_malloc (size); }
    void* calloc (std::size_t number, std::size_t size)           { count (cAllocatorCount); return __libc_calloc (number, size); }
    void* realloc (void* pointer, std::size_t size)               { count (cAllocatorCount); return __libc_realloc (pointer, size); }
    void* memalign (std::size_t alignment, std::size_t size)      { count (cAllocatorCount); return __libc_memalign (alignment, size); }
    void* aligned_alloc (std::size_t alignment, std::size_t size) { count (cAllocatorCount); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        count (cAllocatorCount);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }
}

namespace
{
void* allocate (std::size_t size, std::size_t alignment = 0) noexcept
{
    count (operatorNewCount);

    // A zero-byte operator new must still return a distinct non-null pointer, so it is served as
    // one byte.
    if (size == 0)
        size = 1;

    // malloc already meets std::max_align_t alignment, and the default 0 takes this path. Where
    // alignof (std::max_align_t) is 16, std::align_val_t (64) goes to __libc_memalign.
    return alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size)
                                                  : __libc_malloc (size);
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = 0)
{
    // Only a null result reaches the throw; the nothrow forms call allocate directly and hand back
    // null instead.
    if (auto* memory = allocate (size, alignment))
        return memory;

    throw std::bad_alloc();
}
}

void* operator new (std::size_t size)                                           { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                         { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept           { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept         { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a)                       { return allocateOrThrow (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a)                     { return allocateOrThrow (size, (std::size_t) a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocate (size, (std::size_t) a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocate (size, (std::size_t) a); }
// Every delete form goes to std::free, which is not replaced here, so frees are never counted.
void operator delete (void* p) noexcept                                         { std::free (p); }
void operator delete[] (void* p) noexcept                                       { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                            { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                          { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                  { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept                       { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                     { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept          { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept        { std::free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept   { std::free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free (p); }

namespace AllocationCounter
{
ScopedAllocationCount::ScopedAllocationCount()
{
    // Both totals are reset on construction, so a scope sees only what was counted after it began.
    operatorNewCount = 0;
    cAllocatorCount = 0;
    countOnThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    // Sets the flag to false outright, so a nested scope ending also stops counting for an outer
    // one on the same thread.
    countOnThisThread = false;
}

Counts ScopedAllocationCount::counts() const
{
    // Reads the totals while counting may still be on, so callers take the counts inside the
    // scope, before the destructor runs.
    return { operatorNewCount.load(), cAllocatorCount.load() };
}
}
