// Reverse engine throughput and the cost of a stopped block, each against floors measured in the
// same run. Every variant starts its iteration by copying fresh input into the block, so the
// copy floor is part of every figure and the ratios compare like with like.

#include "engine/ReverseEngine.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int channels = 2;

    struct Input
    {
        Input()
        {
            std::mt19937 generator (1);
            std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    source.setSample (c, i, distribution (generator));
        }

        void copyInto (juce::AudioBuffer<float>& block) const
        {
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::copy (block.getWritePointer (c), source.getReadPointer (c), blockSize);
        }

        juce::AudioBuffer<float> source { channels, blockSize };
    };

    void blockCopy (benchmark::State& state)
    {
        const juce::ScopedNoDenormals noDenormals;
        const Input input;
        juce::AudioBuffer<float> block (channels, blockSize);

        for (auto _ : state)
        {
            input.copyInto (block);
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void lowPassAlone (benchmark::State& state)
    {
        const juce::ScopedNoDenormals noDenormals;
        const Input input;
        juce::AudioBuffer<float> block (channels, blockSize);
        juce::dsp::IIR::Filter<float> filters[channels];

        for (auto& filter : filters)
        {
            filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 20000.0f, 1.2f);
            filter.reset();
        }

        for (auto _ : state)
        {
            input.copyInto (block);
            juce::dsp::AudioBlock<float> audio (block);

            for (size_t c = 0; c < (size_t) channels; ++c)
            {
                auto channel = audio.getSingleChannelBlock (c);
                filters[c].process (juce::dsp::ProcessContextReplacing<float> (channel));
            }

            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void engineThroughput (benchmark::State& state)
    {
        const juce::ScopedNoDenormals noDenormals;
        const Input input;
        juce::AudioBuffer<float> block (channels, blockSize);
        ReverseEngine engine;
        engine.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) channels });
        engine.updateSegmentLength();

        for (auto _ : state)
        {
            input.copyInto (block);
            engine.process (block, 120.0f, true);
            benchmark::ClobberMemory();
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // A stopped transport restarts the cycle on every block: its cost must not grow with the
    // segment length. The engine plays a while first so that its buffers hold audio; the first
    // stopped block clears that audio (a cost of the stop, not of staying stopped) and is left
    // out of the timing, which Google Benchmark repeats with growing iteration counts.
    void stoppedBlock (benchmark::State& state, float freeMs, float divisionIndex, float bpm, float sync)
    {
        const juce::ScopedNoDenormals noDenormals;
        const Input input;
        juce::AudioBuffer<float> block (channels, blockSize);
        ReverseEngine engine;
        engine.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) channels });
        engine.timeFreeMs = freeMs;
        engine.timeDivisionIndex = divisionIndex;
        engine.syncValue = sync;
        engine.updateSegmentLength();

        for (int i = 0; i < 200; ++i)
        {
            input.copyInto (block);
            engine.process (block, bpm, true);
        }

        engine.process (block, bpm, false);

        for (auto _ : state)
        {
            input.copyInto (block);
            engine.process (block, bpm, false);
            benchmark::ClobberMemory();
        }

        state.counters["segment"] = (double) engine.recordBuffer.getNumSamples();
    }
}

BENCHMARK (blockCopy);
BENCHMARK (lowPassAlone);
BENCHMARK (engineThroughput);
BENCHMARK_CAPTURE (stoppedBlock, free20ms, 20.0f, 13.0f, 120.0f, 0.0f);
BENCHMARK_CAPTURE (stoppedBlock, twoBarsAt20Bpm, 200.0f, 19.0f, 20.0f, 1.0f);

BENCHMARK_MAIN();
