#include "ProcessorTestSupport.h"
#include "../support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ProcessorTestSupport;
using AllocationCounter::ScopedAllocationCount;

TEST (Allocation, CountingSeesBothOperatorNewAndTheCAllocator)
{
    {
        ScopedAllocationCount counting;
        auto value = std::make_unique<int> (1);
        EXPECT_GE (counting.counts().total(), 1) << "operator new";
    }
    {
        // An AudioBuffer's samples come from JUCE's HeapBlock, that is from malloc, not new.
        ScopedAllocationCount counting;
        juce::AudioBuffer<float> block (2, 16);
        EXPECT_GE (counting.counts().total(), 1) << "the C allocator";
    }
}

TEST (Allocation, ProcessBlockNeverAllocates)
{
    constexpr int announced = 512;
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

    auto set = [&processor] (const juce::String& id, float value) { return [&processor, id, value] { setParameter (processor, id, value); }; };
    auto tempo = [&playHead] (std::optional<double> bpm) { return [&playHead, bpm] { playHead.bpm = bpm; }; };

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
        juce::AudioBuffer<float> block (2, step.length);
        fillSignal (block);
        juce::MidiBuffer midi;
        step.before();

        int allocations = 0;
        {
            ScopedAllocationCount counting;
            processor.processBlock (block, midi);
            allocations = counting.counts().total();
        }

        EXPECT_EQ (allocations, 0) << step.what;
        EXPECT_TRUE (allFinite (block)) << step.what;
    }
}

TEST (Allocation, BlocksAfterNoAnnouncedSizeNeverAllocate)
{
    for (const auto announced : { 0, -1 })
    {
        QMVantrelReverseEffectAudioProcessor processor;
        TestPlayHead playHead;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, announced);

        for (const auto length : { 512, 1, 4096, 3000 })
        {
            juce::AudioBuffer<float> block (2, length);
            fillSignal (block);
            juce::MidiBuffer midi;

            int allocations = 0;
            {
                ScopedAllocationCount counting;
                processor.processBlock (block, midi);
                allocations = counting.counts().total();
            }

            EXPECT_EQ (allocations, 0) << "announced " << announced << ", block of " << length;
        }
    }
}
