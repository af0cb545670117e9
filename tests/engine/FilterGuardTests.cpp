#include "EngineTestSupport.h"
#include "engine/GuardedLowPass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace EngineTestSupport;

namespace
{
    const double allRates[] = { 8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0, 40000.0, 44100.0,
                                48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };

    // 20 Hz to 20 kHz on a logarithmic grid, both ends included, plus the cutoffs just around
    // half of each sample rate where single-precision rounding decides stability.
    std::vector<float> cutoffsFor (double rate)
    {
        std::vector<float> cutoffs;

        for (int i = 0; i <= 300; ++i)
            cutoffs.push_back (i == 300 ? 20000.0f : 20.0f * std::pow (1000.0f, (float) i / 300.0f));

        const auto nyquist = (float) (rate * 0.5);
        auto below = nyquist, above = nyquist;

        for (int i = 0; i < 200; ++i)
        {
            below = std::nextafter (below, 0.0f);
            above = std::nextafter (above, 1.0e9f);
            cutoffs.insert (cutoffs.end(), { below, above });
        }

        cutoffs.push_back (nyquist);
        return cutoffs;
    }

    using Array = GuardedLowPass::Coefficients;

    Array jucePlain (double rate, float cutoff)
    {
        return juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (rate, cutoff, 1.2f);
    }
}

TEST (FilterGuard, StableDesignsAreJucesOwnBitForBit)
{
    int unguarded = 0;

    for (auto rate : allRates)
    {
        for (auto cutoff : cutoffsFor (rate))
        {
            if (! (cutoff < rate * 0.5))
                continue;

            const auto plain = jucePlain (rate, cutoff);

            if (! GuardedLowPass::isStable (plain))
                continue;

            ++unguarded;
            const auto guarded = GuardedLowPass::design (rate, cutoff, 1.2f);
            ASSERT_EQ (std::memcmp (guarded.data(), plain.data(), sizeof (plain)), 0) << rate << " " << cutoff;

            // What the filter holds after the assignment equals the allocating factory's values.
            juce::dsp::IIR::Coefficients<float> assigned;
            assigned = guarded;
            const auto made = juce::dsp::IIR::Coefficients<float>::makeLowPass (rate, cutoff, 1.2f);
            ASSERT_EQ (assigned.coefficients, made->coefficients) << rate << " " << cutoff;
        }
    }

    EXPECT_GT (unguarded, 5000);
}

TEST (FilterGuard, WholeParameterRangeIsUnguardedFrom44k1To192k)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        for (auto cutoff : cutoffsFor (rate))
        {
            if (cutoff >= 20.0f && cutoff <= 20000.0f)
            {
                ASSERT_TRUE (GuardedLowPass::isStable (jucePlain (rate, cutoff))) << rate << " " << cutoff;
            }
        }
    }
}

TEST (FilterGuard, EveryRateAndCutoffGivesAStableDesign)
{
    for (auto rate : allRates)
    {
        auto cutoffs = cutoffsFor (rate);
        cutoffs.insert (cutoffs.end(), { 0.0f, -100.0f, 1.0e9f, std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity() });

        for (auto cutoff : cutoffs)
            ASSERT_TRUE (GuardedLowPass::isStable (GuardedLowPass::design (rate, cutoff, 1.2f))) << rate << " " << cutoff;
    }

    // Known failures of the plain design that the guard must catch: past half the sample rate,
    // just below it through rounding, and at the bottom of the range at 384 kHz.
    EXPECT_FALSE (GuardedLowPass::isStable (jucePlain (32000.0, 16001.0f)));
    EXPECT_FALSE (GuardedLowPass::isStable (jucePlain (8000.0, 3999.56055f)));
    EXPECT_FALSE (GuardedLowPass::isStable (jucePlain (384000.0, 20.0f)));
}

TEST (FilterGuard, WetSignalStaysFiniteAndBoundedAtEveryRate)
{
    // Full-scale noise and a full-scale square wave (the worst case for a resonant low-pass)
    // through the whole engine; the low-pass peaks at about 1.3, rounding adds a little.
    for (auto rate : allRates)
    {
        for (float cutoff : { 20.0f, 25.0f, 29.0f, 1000.0f, (float) rate * 0.499f, 20000.0f })
        {
            Settings settings;
            settings.sampleRate = rate;
            settings.sync = 0.0f;
            settings.freeMs = 20.0f;
            settings.cutoff = cutoff;
            ReverseEngine engine;
            prepareEngine (engine, settings);

            auto input = noise (2, (int) (rate * 0.25), 4);
            for (size_t i = 0; i < input[1].size(); ++i)
                input[1][i] = ((i / 37) & 1) != 0 ? 1.0f : -1.0f;

            float peak = 0.0f;

            for (const auto& channel : runInBlocks (engine, input, 512, 120.0f))
                for (auto sample : channel)
                    peak = std::isfinite (sample) ? juce::jmax (peak, std::abs (sample))
                                                  : std::numeric_limits<float>::infinity();

            EXPECT_LT (peak, 8.0f) << rate << " " << cutoff;
        }
    }
}

TEST (FilterGuard, InvalidSampleRateGivesAPassThroughDesign)
{
    for (double rate : { 0.0, -48000.0 })
    {
        const auto c = GuardedLowPass::design (rate, 1000.0f, 1.2f);
        EXPECT_EQ (c, (Array { { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f } })) << rate;
    }
}

TEST (NonFiniteInput, OutputIsFiniteAgainAfterTheSegmentThatReplaysIt)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    for (float bad : { nan, inf, -inf, std::numeric_limits<float>::max() })
    {
        Settings settings;
        settings.sync = 0.0f;
        settings.freeMs = 20.0f; // 960 samples
        settings.cutoff = 5000.0f;
        ReverseEngine engine;
        prepareEngine (engine, settings);

        auto input = noise (2, 960 * 5, 8);
        input[0][100] = bad;
        input[1][959] = bad;
        input[0][960 + 500] = bad;
        const auto output = runInBlocks (engine, input, 256, 120.0f);

        // From the third segment on the replayed audio is clean: finite and not silenced.
        for (size_t c = 0; c < 2; ++c)
        {
            float energy = 0.0f;

            for (size_t i = 960 * 3; i < output[c].size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (output[c][i])) << bad << " " << c << " " << i;
                energy += output[c][i] * output[c][i];
            }

            EXPECT_GT (energy, 1.0f) << bad;
        }

        // The engine also never hands out a non-finite sample in the replaying segments.
        for (const auto& channel : output)
            for (auto sample : channel)
                ASSERT_TRUE (std::isfinite (sample)) << bad;
    }
}
