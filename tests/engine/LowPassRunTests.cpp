#include "EngineTestSupport.h"
#include "ReferenceModel.h"
#include "engine/FilterStateAccess.h"
#include "engine/LowPassRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace EngineTestSupport;

namespace
{
    using Filter = juce::dsp::IIR::Filter<float>;
    using Limits = std::numeric_limits<float>;

    /** The engine's step as it was written before runs: JUCE's processSample, then the guard. */
    float guardedProcessSample (Filter& filter, float input)
    {
        const auto output = filter.processSample (input);

        if (std::isfinite (output))
            return output;

        filter.reset();
        return 0.0f;
    }

    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    // Which NaN an operation with two NaN operands gives depends on their order, which the
    // compiler may swap for a commutative operation; a NaN state never reaches the output.
    bool sameState (float a, float b)
    {
        return sameBits (a, b) || (std::isnan (a) && std::isnan (b));
    }

    /** Mostly ordinary values, with zeros of both signs, denormals, the largest floats (whose
        products overflow), infinities, NaNs and arbitrary bit patterns mixed in. */
    struct Values
    {
        float next()
        {
            static constexpr float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, Limits::max(), -Limits::max(),
                                                  Limits::min(), Limits::denorm_min(), -Limits::denorm_min(),
                                                  Limits::infinity(), -Limits::infinity(),
                                                  Limits::quiet_NaN(), -Limits::quiet_NaN() };

            switch (generator() % 10)
            {
                case 0:  return specials[generator() % std::size (specials)];
                case 1:
                {
                    const auto bits = (juce::uint32) generator();
                    float value;
                    std::memcpy (&value, &bits, sizeof (value));
                    return value;
                }
                case 2:  return std::uniform_real_distribution<float> (-1.0e38f, 1.0e38f) (generator);
                default: return std::uniform_real_distribution<float> (-2.0f, 2.0f) (generator);
            }
        }

        std::mt19937 generator { 20261212 };
    };

    /** A filter of order 2 with the given coefficients (a0 = 1) and state. */
    void setUp (Filter& filter, const float (&c)[5], float s0, float s1)
    {
        filter.coefficients = new juce::dsp::IIR::Coefficients<float> (c[0], c[1], c[2], 1.0f, c[3], c[4]);
        filter.reset();
        FilterStateAccess::stateOf (filter)[0] = s0;
        FilterStateAccess::stateOf (filter)[1] = s1;
    }
}

TEST (LowPassRun, StepsBitForBitAsProcessSampleFollowedByTheGuard)
{
    Values values;
    int nonFiniteOutputs = 0, nonFiniteStates = 0;

    for (int trial = 0; trial < 20000; ++trial)
    {
        float c[5];

        for (auto& coefficient : c)
            coefficient = trial % 4 == 0 ? values.next() : std::uniform_real_distribution<float> (-2.0f, 2.0f) (values.generator);

        const auto s0 = values.next(), s1 = values.next();
        Filter reference, running;
        setUp (reference, c, s0, s1);
        setUp (running, c, s0, s1);

        // Several runs, each handing its state back: the filter object carries it between them.
        for (int run = 0; run < 3; ++run)
        {
            LowPassRun lowPass (running);
            const auto steps = 1 + (int) (values.generator() % 6);

            for (int i = 0; i < steps; ++i)
            {
                const auto input = values.next();
                const auto expected = guardedProcessSample (reference, input);
                const auto actual = lowPass.step (input);
                nonFiniteOutputs += expected == 0.0f ? 1 : 0;

                ASSERT_TRUE (sameBits (actual, expected)) << trial << " " << run << " " << i << ": " << actual << " " << expected;
            }

            lowPass.store (running);

            const auto* expectedState = FilterStateAccess::stateOf (reference);
            const auto* actualState = FilterStateAccess::stateOf (running);
            nonFiniteStates += std::isfinite (expectedState[0]) && std::isfinite (expectedState[1]) ? 0 : 1;

            ASSERT_TRUE (sameState (actualState[0], expectedState[0]) && sameState (actualState[1], expectedState[1]))
                << trial << " " << run << ": " << actualState[0] << " " << expectedState[0] << ", "
                << actualState[1] << " " << expectedState[1];
        }
    }

    // The cases reached the guard and states that carry a non-finite value into the next run.
    EXPECT_GT (nonFiniteOutputs, 1000);
    EXPECT_GT (nonFiniteStates, 100);
}

TEST (LowPassRun, AStateSizedForAnotherOrderStartsFromZeroAsProcessSampleMakesIt)
{
    // A new filter's state is sized for JUCE's default first-order coefficients. Given
    // second-order coefficients without a reset, processSample resets it on the first step.
    const auto design = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (48000.0, 3000.0f, 1.2f);
    Filter reference, running;

    for (auto* filter : { &reference, &running })
    {
        filter->processSample (0.75f); // leaves a non-zero first-order state
        *filter->coefficients = design;
    }

    LowPassRun lowPass (running);
    const auto input = noise (1, 64, 3)[0];

    for (auto sample : input)
        ASSERT_TRUE (sameBits (lowPass.step (sample), guardedProcessSample (reference, sample)));

    lowPass.store (running);
    EXPECT_EQ (FilterStateAccess::stateOrderOf (running), 2u);

    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (sameBits (running.processSample (0.0f), reference.processSample (0.0f)));
}

TEST (LowPassRun, EngineMatchesPerSampleJuceFiltersThroughNonFiniteInput)
{
    // The engine's output against the reference model's description stepped by JUCE's own
    // processSample with the guard, for every loop of the engine: one, two and more channels
    // (filters shared by channel parity), runs cut by blocks and by segment ends.
    constexpr int length = 960, fade = 480;

    struct Case { int channels; int blockSize; };

    for (const auto& [channels, blockSize] : { Case { 1, 512 }, Case { 2, 1 }, Case { 2, 100 }, Case { 2, 4096 },
                                               Case { 3, 256 }, Case { 4, 37 } })
    {
        Settings settings;
        settings.channels = channels;
        settings.blockSize = blockSize;
        settings.sync = 0.0f;
        settings.freeMs = 20.0f;
        settings.cutoff = 5000.0f;

        auto input = noise (channels, length * 5 + 17, 8);
        const float bad[] = { Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity(), Limits::max(), -Limits::max() };

        for (int k = 0; k < 12; ++k)
            input[(size_t) (k % channels)][(size_t) (k * 331 % (length * 4))] = bad[k % 5];

        ReverseEngine engine;
        prepareEngine (engine, settings);
        const auto output = runInBlocks (engine, input, blockSize, 120.0f);

        Filter filters[2] { Filter (juce::dsp::IIR::Coefficients<float>::makeLowPass (48000.0, 5000.0f, 1.2f)),
                            Filter (juce::dsp::IIR::Coefficients<float>::makeLowPass (48000.0, 5000.0f, 1.2f)) };
        auto expected = input;

        for (int t = 0; t < (int) input[0].size(); ++t)
        {
            const auto segment = t / length;
            const auto p = t % length;

            for (size_t c = 0; c < (size_t) channels; ++c)
            {
                const auto fed = segment == 0 ? 0.0f
                                              : input[c][(size_t) ((segment - 1) * length + length - 1 - p)]
                                                    * ReferenceModel::fadeGain (p, length, fade);
                expected[c][(size_t) t] = guardedProcessSample (filters[c & 1], fed);
            }
        }

        EXPECT_TRUE (identical (output, expected)) << channels << " channels, blocks of " << blockSize;
    }
}
