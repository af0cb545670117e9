// The reverse engine against floors, each pair timed in alternation in one benchmark (see
// Alternation.h); the figures are the counters: `ratio` (median) with its quartiles `q1` and `q3`.
// Every subject starts a run by copying fresh input into its block, so the copy is part of both
// sides and the ratios compare like with like.

#include "Alternation.h"

#include "engine/ReverseEngine.h"

#include <random>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int channels = 2;

    struct Input
    {
        explicit Input (int numSamples) : source (channels, numSamples)
        {
            std::mt19937 generator (1);
            std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    source.setSample (c, i, distribution (generator));
        }

        void copyInto (juce::AudioBuffer<float>& block) const
        {
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::copy (block.getWritePointer (c), source.getReadPointer (c),
                                                   block.getNumSamples());
        }

        juce::AudioBuffer<float> source;
    };

    /** The engine playing at 120 BPM, a quarter note per segment, fed in blocks of blockSize. */
    struct PlayingEngine
    {
        PlayingEngine (int runSize, int samplesPerBlock)
            : input (runSize), block (channels, runSize), blockSize (samplesPerBlock)
        {
            engine.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) channels });
            engine.updateSegmentLength();
        }

        void operator()()
        {
            input.copyInto (block);
            auto* const* data = block.getArrayOfWritePointers();

            for (int start = 0; start < block.getNumSamples(); start += blockSize)
            {
                // Refers to the run's storage, as a host's block would: no allocation.
                juce::AudioBuffer<float> part (data, channels, start, blockSize);
                engine.process (part, 120.0f, true);
            }
        }

        ReverseEngine engine;
        Input input;
        juce::AudioBuffer<float> block;
        int blockSize;
    };

    /** The exact-output floor: JUCE's second-order low-pass arithmetic (transposed direct form II,
        as IIR::Filter::processSample computes it) stepping both channels together with the state
        in registers; no guard, no reversal, no fades, no recording. */
    struct FloorKernel
    {
        explicit FloorKernel (int blockSize) : input (blockSize), block (channels, blockSize)
        {
            const auto c = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 20000.0f, 1.2f);
            const auto* raw = c->getRawCoefficients();
            std::copy (raw, raw + 5, coefficients);
        }

        void operator()()
        {
            input.copyInto (block);
            auto* left = block.getWritePointer (0);
            auto* right = block.getWritePointer (1);
            const auto [b0, b1, b2, a1, a2] = coefficients;
            auto l0 = state[0], l1 = state[1], r0 = state[2], r1 = state[3];

            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto x = left[i];
                const auto y = (b0 * x) + l0;
                l0 = (b1 * x) - (a1 * y) + l1;
                l1 = (b2 * x) - (a2 * y);
                left[i] = y;

                const auto u = right[i];
                const auto v = (b0 * u) + r0;
                r0 = (b1 * u) - (a1 * v) + r1;
                r1 = (b2 * u) - (a2 * v);
                right[i] = v;
            }

            state[0] = l0;
            state[1] = l1;
            state[2] = r0;
            state[3] = r1;
        }

        Input input;
        juce::AudioBuffer<float> block;
        float coefficients[5] {};
        float state[4] {};
    };

    /** JUCE's IIR::Filter over each channel in turn, as its block process() does it. */
    struct JuceLowPass
    {
        explicit JuceLowPass (int blockSize) : input (blockSize), block (channels, blockSize)
        {
            for (auto& filter : filters)
            {
                filter.coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 20000.0f, 1.2f);
                filter.reset();
            }
        }

        void operator()()
        {
            input.copyInto (block);
            juce::dsp::AudioBlock<float> audio (block);

            for (size_t c = 0; c < (size_t) channels; ++c)
            {
                auto channel = audio.getSingleChannelBlock (c);
                filters[c].process (juce::dsp::ProcessContextReplacing<float> (channel));
            }
        }

        Input input;
        juce::AudioBuffer<float> block;
        juce::dsp::IIR::Filter<float> filters[channels];
    };

    /** A stopped transport restarts the cycle on every block: its cost must not grow with the
        segment length. The engine plays a while first so that its buffers hold audio; the first
        stopped block clears that audio (a cost of the stop, not of staying stopped) and is made
        before the timing starts. */
    struct StoppedEngine
    {
        StoppedEngine (float freeMs, float divisionIndex, float tempo, float sync)
            : input (512), block (channels, 512), bpm (tempo)
        {
            engine.prepare ({ sampleRate, 512u, (juce::uint32) channels });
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
        }

        void operator()()
        {
            input.copyInto (block);
            engine.process (block, bpm, false);
        }

        ReverseEngine engine;
        Input input;
        juce::AudioBuffer<float> block;
        float bpm;
    };

    // Each side of a round runs for some tens of microseconds: long against the clock's own
    // cost, short against the time slices of other work on the machine.

    void engineOverFloorKernel (benchmark::State& state)
    {
        const juce::ScopedNoDenormals noDenormals;
        PlayingEngine engine (512, 512);
        FloorKernel floor (512);
        Alternation::compare (state, 8, "engine", engine, 512.0, "floor", floor, 512.0);
    }

    void engineOverJuceLowPass (benchmark::State& state)
    {
        const juce::ScopedNoDenormals noDenormals;
        PlayingEngine engine (512, 512);
        JuceLowPass lowPass (512);
        Alternation::compare (state, 8, "engine", engine, 512.0, "juce", lowPass, 512.0);
    }

    // The cost per block that does not depend on its size, seen per sample: the same 2048
    // samples in blocks of 32 and in one block.
    void blocksOf32Over2048 (benchmark::State& state)
    {
        const juce::ScopedNoDenormals noDenormals;
        PlayingEngine small (2048, 32), large (2048, 2048);
        Alternation::compare (state, 2, "blocks32", small, 2048.0, "blocks2048", large, 2048.0);
    }

    void stoppedTwoBarsOver20ms (benchmark::State& state)
    {
        const juce::ScopedNoDenormals noDenormals;
        StoppedEngine longest (200.0f, 19.0f, 20.0f, 1.0f), shortest (20.0f, 13.0f, 120.0f, 0.0f);
        Alternation::compare (state, 64, "twoBarsAt20Bpm", longest, 1.0, "free20ms", shortest, 1.0);
        state.counters["segment"] = (double) longest.engine.recordBuffer.getNumSamples();
    }
}

BENCHMARK (engineOverFloorKernel);
BENCHMARK (engineOverJuceLowPass);
BENCHMARK (blocksOf32Over2048);
BENCHMARK (stoppedTwoBarsOver20ms);

BENCHMARK_MAIN();
