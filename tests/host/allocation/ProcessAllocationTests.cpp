/*
 * Checks, through the VST3 interfaces of a loaded plug-in module, that the plug-in's own
 * allocations reach the counters and that its process call makes none. The first test writes the
 * plug-in's state into a FixedStream; its storage is fixed, so any counted allocation comes from
 * the plug-in. The second test walks a table of steps. Each step's before action runs uncounted to
 * change parameters, context or buffers, then one process call runs inside a ScopedAllocationCount
 * and must return kResultOk with zero counts in both allocators. Host settings that a step changes
 * carry into the later steps.
 */
#include "AllocationCounter.h"
#include "../Vst3Processing.h"

#include <functional>

using namespace Steinberg;
using AllocationCounter::ScopedAllocationCount;
using Vst3Processing::parameterId;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int announced = 512;

    /** A stream into fixed storage: writing to it never allocates. */
    class FixedStream final : public Vst3Processing::HostOwned<IBStream>
    {
    public:
        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            // Clamps the request to the written bytes after the position. With size 10 and
            // position 8, a request for 5 bytes copies 2, and a negative request copies 0.
            const auto n = juce::jlimit<int64> (0, size - position, numBytes);
            std::memcpy (buffer, storage.data() + position, (size_t) n);
            position += n;

            if (numBytesRead != nullptr)
                *numBytesRead = (int32) n;

            return kResultOk;
        }

        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            // A write that would pass the end of the 64 KiB storage is refused whole rather than
            // cut short, so the storage never grows.
            if (numBytes < 0 || position + numBytes > (int64) storage.size())
                return kResultFalse;

            std::memcpy (storage.data() + position, buffer, (size_t) numBytes);
            position += numBytes;
            // Size is the furthest byte ever written, so writing after a backward seek does not
            // shrink it.
            size = juce::jmax (size, position);

            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;

            return kResultOk;
        }

        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            // Any mode other than set or current is measured from the end.
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : size;
            // Seeks are clamped to the written bytes: from position 90 in a size of 100,
            // kIBSeekCur by 20 lands on 100.
            position = juce::jlimit<int64> (0, size, base + pos);

            if (result != nullptr)
                *result = position;

            return kResultOk;
        }

        tresult PLUGIN_API tell (int64* pos) override
        {
            if (pos != nullptr)
                *pos = position;

            return kResultOk;
        }

        int64 getSize() const   { return size; }

    private:
        std::array<char, 1 << 16> storage {};
        int64 position = 0, size = 0;
    };
}

class ProcessAllocation : public Vst3Processing::ModuleTest {};

// Without this the zero counts below would prove nothing: the plug-in is a separate shared
// object, and its allocations are counted only if this program's replacements take the place
// of the ones it calls. Writing its state builds a value tree (operator new) and a memory block
// (malloc) inside the plug-in; the stream itself never allocates.
TEST_F (ProcessAllocation, CountingSeesThePlugInsOwnAllocations)
{
    auto instance = makeInstance();
    FixedStream stream;

    AllocationCounter::Counts counts;
    {
        ScopedAllocationCount counting;
        // If this assertion fails the test returns inside the scope, and the scope's destructor
        // still switches counting off.
        ASSERT_EQ (instance->component->getState (&stream), kResultOk);
        counts = counting.counts();
    }

    // A non-empty stream shows that getState really wrote something, so the non-zero counts come
    // from that work.
    EXPECT_GT (stream.getSize(), 0);
    EXPECT_GT (counts.operatorNew, 0);
    EXPECT_GT (counts.cAllocator, 0);
}

// The audio thread never allocates: whole process calls, as a host makes them through the VST3
// interface, with parameter changes, tempo and transport changes and unusual blocks.
TEST_F (ProcessAllocation, ProcessCallsNeverAllocate)
{
    auto instance = makeInstance();
    // Preparing happens before any counting, so allocations made while preparing are not checked.
    ASSERT_TRUE (Vst3Processing::prepare (*instance, sampleRate, announced));

    auto context = Vst3Processing::playingContext (sampleRate, 120.0);
    Vst3Processing::ParameterChanges changes, outputChanges;
    // These three settings persist across steps: a change made by one step holds for every later
    // step until another step sets it back.
    Vst::ProcessContext* contextToSend = &context;
    Vst::IParameterChanges* outputChangesToSend = nullptr;
    bool audio = true;

    struct Step
    {
        const char* what;
        std::function<void()> before; // runs outside the count, as the host prepares the call
        int length;
    };

    // The inner lambda copies the id pointer and the value but keeps the change list by reference,
    // so it adds to the list cleared at the start of its own step.
    const auto change = [&] (const char* id, double value) { return [&changes, id, value] { changes.add (parameterId (id), value); }; };
    const auto tempo = [&] (double bpm) { return [&context, bpm] { context.tempo = bpm; }; };

    const Step steps[] {
        { "first block", [] {}, announced },
        { "steady block", [] {}, announced },
        { "steady block again", [] {}, announced },
        { "mix change", change ("mix", 0.4), announced },
        { "filter change", change ("filter", 0.3), announced },
        { "time free change", change ("timeFree", 0.5), announced },
        { "sync off", change ("sync", 0.0), announced },
        { "sync on", change ("sync", 1.0), announced },
        { "division change", change ("timeBpm", 3.0 / 19.0), announced },
        { "bypass on", change ("byps", 1.0), announced },
        { "bypassed block", [] {}, announced },
        { "bypass off", change ("byps", 0.0), announced },
        { "several points and parameters",
          [&] { changes.add (parameterId ("mix"), 0.1, 0); changes.add (parameterId ("mix"), 0.9, 300);
                changes.add (parameterId ("filter"), 0.7, 100); changes.add (parameterId ("timeFree"), 0.2, 0); }, announced },
        { "unknown parameter id", [&] { changes.add (0x1234567, 0.5); }, announced },
        { "changes reported back to the host", [&] { outputChangesToSend = &outputChanges; changes.add (parameterId ("mix"), 0.6); }, announced },
        { "tempo 90", tempo (90.0), announced },
        { "tempo 140", tempo (140.0), announced },
        { "tempo 61.5", tempo (61.5), announced },
        { "tempo not valid", [&] { context.state &= ~(uint32) Vst::ProcessContext::kTempoValid; }, announced },
        { "tempo valid again", [&] { context.state |= Vst::ProcessContext::kTempoValid; }, announced },
        { "stopped", [&] { context.state &= ~(uint32) Vst::ProcessContext::kPlaying; }, announced },
        { "stopped with a change", change ("timeBpm", 10.0 / 19.0), announced },
        { "stopped, tempo change", tempo (100.0), announced },
        { "playing again", [&] { context.state |= Vst::ProcessContext::kPlaying; }, announced },
        { "no process context", [&] { contextToSend = nullptr; }, announced },
        { "context back", [&] { contextToSend = &context; }, announced },
        { "short block", [] {}, 100 },
        { "empty block", [] {}, 0 },
        { "parameter flush without audio", [&] { audio = false; changes.add (parameterId ("mix"), 0.3); }, 0 },
        { "audio again", [&] { audio = true; }, announced },
        { "block longer than announced", [] {}, 4 * announced + 13 },
    };

    // Sized for the longest step, 4 * 512 + 13 = 2061 samples, so the same two buffers serve every
    // step and none is built during a count.
    juce::AudioBuffer<float> input (2, 4 * announced + 13), output (2, 4 * announced + 13);
    // A fixed seed gives the same input signal on every run.
    juce::Random random (7);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (channel, i, random.nextFloat() - 0.5f);

    for (const auto& step : steps)
    {
        // Both lists are cleared before before() runs, so each process call sees only its own
        // step's changes.
        changes.clear();
        outputChanges.clear();
        step.before();

        Vst3Processing::Block block (input, output, 0, step.length);
        block.data.processContext = contextToSend;
        block.data.inputParameterChanges = &changes;
        block.data.outputParameterChanges = outputChangesToSend;

        // With no inputs or outputs the call carries only parameter changes, as in the flush step.
        if (! audio)
        {
            block.data.numInputs = 0;
            block.data.numOutputs = 0;
        }

        AllocationCounter::Counts counts;
        tresult result = kResultFalse;
        {
            // Only the process call is counted; building the block and running before() happen
            // outside the scope.
            ScopedAllocationCount counting;
            result = instance->processor->process (block.data);
            counts = counting.counts();
        }

        EXPECT_EQ (result, kResultOk) << step.what;
        EXPECT_EQ (counts.operatorNew, 0) << step.what;
        EXPECT_EQ (counts.cAllocator, 0) << step.what;
        // The timeline moves on by the block's length, so the next context follows on and a
        // zero-length step leaves it where it was.
        context.projectTimeSamples += step.length;
        context.continousTimeSamples += step.length;
    }
}
