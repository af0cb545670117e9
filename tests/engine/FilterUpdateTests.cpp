#include "EngineTestSupport.h"
#include "engine/GuardedLowPass.h"

#include <gtest/gtest.h>

#include <functional>

using namespace EngineTestSupport;

namespace
{
    /** What a filter's coefficient object holds once the design for rate and cutoff is assigned. */
    juce::Array<float> assigned (float rate, float cutoff)
    {
        juce::dsp::IIR::Coefficients<float> coefficients;
        coefficients = GuardedLowPass::design ((double) rate, cutoff, 1.2f);
        return coefficients.coefficients;
    }
}

TEST (FilterUpdate, EveryBlockLeavesBothFiltersHoldingTheCurrentDesign)
{
    // The design is made again only when the rate or the cutoff changed; whatever else happened
    // to the filters' coefficients in between, a block still hands them the current design.
    struct Case
    {
        const char* name;
        std::function<void (ReverseEngine&)> change;
    };

    const Case cases[] = {
        { "nothing", [] (ReverseEngine&) {} },
        { "cutoff", [] (ReverseEngine& e) { e.filterFrequency = 1234.0f; } },
        { "cutoff and back", [] (ReverseEngine& e) { e.filterFrequency = 1234.0f; e.updateFilter(); e.filterFrequency = 2000.0f; } },
        { "rate without prepare", [] (ReverseEngine& e) { e.sampleRate = 44100.0f; } },
        { "cutoff past half the rate", [] (ReverseEngine& e) { e.filterFrequency = 30000.0f; } },
        { "values overwritten", [] (ReverseEngine& e) { *e.filters[1].coefficients = GuardedLowPass::design (48000.0, 300.0f, 0.7f); } },
        { "object replaced", [] (ReverseEngine& e) { e.filters[0].coefficients = juce::dsp::IIR::Coefficients<float>::makeFirstOrderLowPass (48000.0, 300.0f); } },
        { "object shared", [] (ReverseEngine& e) { e.filters[1].coefficients = e.filters[0].coefficients; e.filterFrequency = 5000.0f; } },
    };

    for (const auto& c : cases)
    {
        ReverseEngine engine;
        Settings settings;
        settings.cutoff = 2000.0f;
        prepareEngine (engine, settings);
        runInBlocks (engine, noise (2, 2000), 512, 120.0f);

        c.change (engine);
        runInBlocks (engine, noise (2, 512, 2), 512, 120.0f);

        const auto expected = assigned (engine.sampleRate, engine.filterFrequency);

        for (const auto& filter : engine.filters)
            EXPECT_EQ (filter.coefficients->coefficients, expected) << c.name;
    }
}
