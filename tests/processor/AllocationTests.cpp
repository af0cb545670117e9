/*
 * Replaces the C allocator and every global operator new and delete form, so that allocations made
 * on a thread with counting switched on add to one shared counter. It then uses that counter to
 * check that the processor's processBlock does not allocate. operator new does not count for
 * itself: it takes memory from malloc or posix_memalign, whose replacements do the counting, so
 * each new is counted once. A local ScopedAllocationCount resets the counter and switches counting
 * on for its thread until it is destroyed. The tests build buffers and apply parameter or
 * play-head changes outside that scope and count only the processBlock call.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <new>

// The C allocator (which JUCE's HeapBlock, and so every AudioBuffer, uses) and the global
// operator new, replaced so that they count the allocations made on a thread while that thread
// has counting switched on; everything else allocates as usual. operator new takes its memory
// from malloc, so every allocation is counted exactly once, in the C allocator.
namespace
{
// Off by default; only a live ScopedAllocationCount switches it on, and only for the thread that
// created it.
thread_local bool countAllocationsOnThisThread = false;
// Shared by all threads and reset by every ScopedAllocationCount, so one count covers every thread
// that has counting on.
std::atomic<int> countedAllocations { 0 };

void countAllocation() noexcept
{
    if (countAllocationsOnThisThread)
        countedAllocations.fetch_add (1);
}

void* allocate (std::size_t size, std::size_t alignment = 0)
{
    // A zero-byte operator new must still return a distinct non-null pointer, so it is served as
    // one byte.
    if (size == 0)
        size = 1;

    void* memory = nullptr;

    // Plain malloc already meets std::max_align_t alignment; the default 0 and any smaller request
    // take the else branch.
    if (alignment > alignof (std::max_align_t))
    {
        // Any non-zero return is treated as failure and turned into null, so the callers test only
        // the pointer.
        if (posix_memalign (&memory, alignment, size) != 0)
            memory = nullptr;
    }
    else
    {
        // Goes through the replaced malloc below, which is where this allocation is counted.
        memory = std::malloc (size);
    }

    return memory;
}

void* allocateOrThrow (std::size_t size, std::size_t alignment = 0)
{
    if (auto* memory = allocate (size, alignment))
        return memory;

    // Only the throwing forms reach here; the nothrow forms return null straight from allocate.
    throw std::bad_alloc();
}

/** Counts the allocations this thread makes while it exists. */
struct ScopedAllocationCount
{
    // Resets the count before switching counting on, so the value starts from zero for this scope.
    ScopedAllocationCount()  { countedAllocations = 0; countAllocationsOnThisThread = true; }
    // Sets the flag to false outright, so a nested scope ending also stops counting for an outer
    // one.
    ~ScopedAllocationCount() { countAllocationsOnThisThread = false; }
    int count() const        { return countedAllocations.load(); }
};
}

extern "C"
{
    // glibc's own allocator entry points, so the replacements below reach the real allocator
    // without calling themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    // Each replaced C function counts one call, whatever the size, then forwards to glibc.
    void* malloc (std::size_t size)                               { countAllocation(); return __libc_malloc (size); }
    void* calloc (std::size_t count, std::size_t size)            { countAllocation(); return __libc_calloc (count, size); }
    void* realloc (void* pointer, std::size_t size)               { countAllocation(); return __libc_realloc (pointer, size); }
    void* memalign (std::size_t alignment, std::size_t size)      { countAllocation(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (std::size_t alignment, std::size_t size) { countAllocation(); return __libc_memalign (alignment, size); }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        countAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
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
// std::free is not replaced, so frees are never counted.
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

using namespace ProcessorTestSupport;

TEST (Allocation, CountingSeesBothOperatorNewAndTheCAllocator)
{
    {
        ScopedAllocationCount counting;
        // make_unique goes through operator new and then the replaced malloc, so at least one
        // allocation is counted.
        auto value = std::make_unique<int> (1);
        EXPECT_GE (counting.count(), 1) << "operator new";
    }
    {
        // An AudioBuffer's samples come from JUCE's HeapBlock, that is from malloc, not new.
        ScopedAllocationCount counting;
        juce::AudioBuffer<float> block (2, 16);
        EXPECT_GE (counting.count(), 1) << "the C allocator";
    }
}

TEST (Allocation, ProcessBlockNeverAllocates)
{
    constexpr int announced = 512;
    // The processor and play head are built and prepared before any counting, so their setup
    // allocations are not checked.
    QMVantrelReverseEffectAudioProcessor processor;
    TestPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, announced);

    struct Step
    {
        const char* what;
        std::function<void()> before; // runs outside the count, as a host or the editor would
        int length;
    };

    // set returns a deferred action, so the parameter change runs in before(), outside the count;
    // the "several changes" step calls three such actions in a row.
    auto set = [&processor] (const juce::String& id, float value) { return [&processor, id, value] { setParameter (processor, id, value); }; };
    // A std::nullopt bpm takes the tempo away from the play head for the later steps.
    auto tempo = [&playHead] (std::optional<double> bpm) { return [&playHead, bpm] { playHead.bpm = bpm; }; };

    // All steps share one processor and play head and run in order, so a change holds for the
    // later steps; the play head stays detached from "no play head" until "play head back".
    const Step steps[] = {
        { "first playing block", [] {}, announced },
        { "steady block", [] {}, announced },
        { "mix change", set (ParameterIds::mix, 40.0f), announced },
        { "filter change", set (ParameterIds::filter, 1500.0f), announced },
        { "time free change", set (ParameterIds::timeFree, 1000.0f), announced },
        { "sync off", set (ParameterIds::sync, 0.0f), announced },
        { "longest free time", set (ParameterIds::timeFree, 2000.0f), announced },
        { "shortest free time", set (ParameterIds::timeFree, 20.0f), announced },
        { "sync on", set (ParameterIds::sync, 1.0f), announced },
        { "division change", set (ParameterIds::timeBpm, 16.0f), announced },
        { "several changes", [&] { set (ParameterIds::mix, 70.0f)(); set (ParameterIds::timeBpm, 10.0f)(); set (ParameterIds::mix, 80.0f)(); }, announced },
        { "tempo 90", tempo (90.0), announced },
        { "tempo 140", tempo (140.0), announced },
        { "tempo 120.5", tempo (120.5), announced },
        { "no tempo", tempo (std::nullopt), announced },
        { "tempo 0", tempo (0.0), announced },
        { "negative tempo", tempo (-120.0), announced },
        { "NaN tempo", tempo (std::numeric_limits<double>::quiet_NaN()), announced },
        { "tempo 1e9", tempo (1.0e9), announced },
        { "tempo back", tempo (120.0), announced },
        { "stopped", [&] { playHead.isPlaying = false; }, announced },
        { "stopped with change", set (ParameterIds::timeBpm, 13.0f), announced },
        { "playing again", [&] { playHead.isPlaying = true; }, announced },
        { "no position", [&] { playHead.hasPosition = false; }, announced },
        { "no play head", [&] { playHead.hasPosition = true; processor.setPlayHead (nullptr); }, announced },
        { "play head back", [&] { processor.setPlayHead (&playHead); }, announced },
        { "short block", [] {}, 100 },
        { "empty block", [] {}, 0 },
        { "block four times announced", [] {}, 4 * announced },
        { "odd long block with a change", set (ParameterIds::mix, 20.0f), 3 * announced + 13 },
    };

    for (const auto& step : steps)
    {
        // The block and the MIDI buffer are allocated here, before the count starts, and freed
        // after it ends.
        juce::AudioBuffer<float> block (2, step.length);
        fillSignal (block);
        juce::MidiBuffer midi;
        // Runs after the block is filled and still outside the count.
        step.before();

        int allocations = 0;
        {
            ScopedAllocationCount counting;
            processor.processBlock (block, midi);
            allocations = counting.count();
        }

        EXPECT_EQ (allocations, 0) << step.what;
        // The output must also stay finite, which the zero, negative, NaN and huge tempo steps put
        // to the test.
        EXPECT_TRUE (allFinite (block)) << step.what;
    }
}

TEST (Allocation, BlocksAfterNoAnnouncedSizeNeverAllocate)
{
    // A fresh processor for each announced size, so nothing from an earlier prepare carries over.
    for (const auto announced : { 0, -1 })
    {
        QMVantrelReverseEffectAudioProcessor processor;
        TestPlayHead playHead;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, announced);

        // None of these lengths was announced; each block is built before the count, and only
        // processBlock is counted.
        for (const auto length : { 512, 1, 4096, 3000 })
        {
            juce::AudioBuffer<float> block (2, length);
            fillSignal (block);
            juce::MidiBuffer midi;

            int allocations = 0;
            {
                ScopedAllocationCount counting;
                processor.processBlock (block, midi);
                allocations = counting.count();
            }

            EXPECT_EQ (allocations, 0) << "announced " << announced << ", block of " << length;
        }
    }
}
