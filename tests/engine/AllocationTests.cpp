// Counts every heap allocation of this test program (operator new and the C allocator, which JUCE's
// HeapBlock uses), so that a test can prove that a stretch of code allocates nothing, and can make
// large allocations fail to exercise what happens when storage cannot be had.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <new>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define VANTREL_COUNT_ALLOCATIONS 0
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define VANTREL_COUNT_ALLOCATIONS 0
 #endif
#endif

#if ! defined (VANTREL_COUNT_ALLOCATIONS) && defined (__GLIBC__)
 #define VANTREL_COUNT_ALLOCATIONS 1
#endif

#ifndef VANTREL_COUNT_ALLOCATIONS
 #define VANTREL_COUNT_ALLOCATIONS 0
#endif

namespace
{
    std::atomic<long> allocationCount { 0 };
    std::atomic<size_t> failFromBytes { 0 };    // 0: never fail
    std::atomic<int> largeAllocationsToAllow { 0 };
}

#if VANTREL_COUNT_ALLOCATIONS
namespace
{
    bool shouldFail (size_t bytes) noexcept
    {
        const auto threshold = failFromBytes.load();

        if (threshold == 0 || bytes < threshold)
            return false;

        return largeAllocationsToAllow.fetch_sub (1) <= 0;
    }
}

extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);

    void* malloc (size_t bytes)
    {
        ++allocationCount;
        return shouldFail (bytes) ? nullptr : __libc_malloc (bytes);
    }

    void* calloc (size_t count, size_t size)
    {
        ++allocationCount;
        return shouldFail (count * size) ? nullptr : __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t bytes)
    {
        ++allocationCount;
        return shouldFail (bytes) ? nullptr : __libc_realloc (pointer, bytes);
    }

    void* aligned_alloc (size_t alignment, size_t bytes)
    {
        ++allocationCount;
        return __libc_memalign (alignment, bytes);
    }

    void* memalign (size_t alignment, size_t bytes)
    {
        ++allocationCount;
        return __libc_memalign (alignment, bytes);
    }

    int posix_memalign (void** result, size_t alignment, size_t bytes)
    {
        ++allocationCount;
        *result = __libc_memalign (alignment, bytes);
        return *result != nullptr ? 0 : ENOMEM;
    }
}

// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new (size_t bytes)
{
    ++allocationCount;

    if (auto* p = std::malloc (bytes == 0 ? 1 : bytes))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (size_t bytes)                   { return operator new (bytes); }
void operator delete (void* p) noexcept               { std::free (p); }
void operator delete[] (void* p) noexcept             { std::free (p); }
#ifndef __cpp_sized_deallocation
// Compilers without sized deallocation do not declare these in <new>.
void operator delete (void* p, size_t) noexcept;
void operator delete[] (void* p, size_t) noexcept;
#endif
void operator delete (void* p, size_t) noexcept       { std::free (p); }
void operator delete[] (void* p, size_t) noexcept     { std::free (p); }
#pragma GCC diagnostic pop
#endif

using namespace EngineTestSupport;

namespace
{
    struct AllocationCounter
    {
        long start = allocationCount.load();
        long count() const { return allocationCount.load() - start; }
    };
}

#if VANTREL_COUNT_ALLOCATIONS
 #define SKIP_WITHOUT_ALLOCATION_HOOKS()
#else
 #define SKIP_WITHOUT_ALLOCATION_HOOKS() GTEST_SKIP() << "allocation hooks are off under sanitizers"
#endif

TEST (RealTime, ProcessNeverAllocatesAlsoThroughRestarts)
{
    SKIP_WITHOUT_ALLOCATION_HOOKS();
    ReverseEngine engine;
    Settings settings;
    prepareEngine (engine, settings);

    juce::AudioBuffer<float> block (2, 512), mono (1, 512);
    auto input = noise (2, 512);
    const auto fill = [&]
    {
        for (int c = 0; c < 2; ++c)
            std::memcpy (block.getWritePointer (c), input[(size_t) c].data(), sizeof (float) * 512);
    };

    const AllocationCounter counter;
    int blocks = 0;

    const auto play = [&] (float bpm, bool playing, int count)
    {
        for (int i = 0; i < count; ++i, ++blocks)
        {
            fill();
            engine.process (block, bpm, playing);
        }
    };

    play (120.0f, true, 100);                  // swaps inside and at the start of blocks
    play (90.0f, true, 10);                    // tempo change: longer segment
    engine.timeDivisionIndex = 19.0f;          // "2 BARS" ...
    engine.updateSegmentLength();
    play (20.0f, true, 10);                    // ... at the slowest tempo: the longest segment
    play (300.0f, true, 10);                   // and back to a short one
    play (300.0f, false, 10);                  // stopped transport: a restart per block
    play (0.0f, true, 5);                      // unusable tempo
    engine.syncValue = 0.0f;                   // free time, from the audio thread
    engine.timeFreeMs = 2000.0f;
    engine.updateSegmentLength();
    engine.filterFrequency = 300.0f;
    play (300.0f, true, 10);
    input[0][5] = std::numeric_limits<float>::quiet_NaN(); // filter reset
    play (300.0f, true, 400);
    engine.process (mono, 300.0f, true);       // fewer channels than prepared

    EXPECT_EQ (counter.count(), 0) << "over " << blocks << " blocks";
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 96000);
}

TEST (RealTime, PreparingAgainWithTheSameShapeReusesTheStorage)
{
    SKIP_WITHOUT_ALLOCATION_HOOKS();
    ReverseEngine engine;
    prepareEngine (engine, {});
    runInBlocks (engine, noise (2, 50000), 512, 120.0f);

    const AllocationCounter counter;
    engine.prepare ({ 48000.0, 256, 2 });
    EXPECT_EQ (counter.count(), 0);
    EXPECT_TRUE (bufferIsZero (engine.recordBuffer));
    EXPECT_TRUE (bufferIsZero (engine.playbackBuffer));
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 256);
}

TEST (RealTime, FailedStorageLeavesTheEngineAsItWas)
{
    SKIP_WITHOUT_ALLOCATION_HOOKS();

    for (int allowed : { 0, 1 }) // the first or the second buffer cannot be had
    {
        ReverseEngine engine;
        prepareEngine (engine, {});
        const auto input = noise (2, 30000);
        runInBlocks (engine, input, 512, 120.0f);

        failFromBytes = 16 * 1024 * 1024;
        largeAllocationsToAllow = allowed;
        EXPECT_THROW (engine.prepare ({ 192000.0, 512, 2 }), std::bad_alloc);
        failFromBytes = 0;

        EXPECT_EQ (engine.sampleRate, 48000.0f);
        EXPECT_EQ (engine.numChannels, 2);
        EXPECT_EQ (engine.recordBuffer.getNumChannels(), 2);
        EXPECT_EQ (engine.playbackBuffer.getNumChannels(), 2);
        EXPECT_EQ (engine.recordBuffer.getNumSamples(), 24000);
        EXPECT_EQ (engine.playbackBuffer.getNumSamples(), 24000);

        // It keeps running on its old storage, and a later prepare succeeds.
        runInBlocks (engine, input, 512, 120.0f);
        engine.prepare ({ 192000.0, 512, 2 });
        engine.updateSegmentLength();
        EXPECT_EQ (engine.recordBuffer.getNumSamples(), 96000);
    }
}
