/*
 * Checks the parameter set the processor exposes to hosts: five parameters in a fixed order with
 * fixed ids, names, ranges, steps, skews and defaults, all reachable through valueTreeState by
 * exact id. The expected table drives the shape test, while the shared setParameter and rawValue
 * helpers check snapping and clamping in each parameter's own units.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
// One row per parameter; normalisedDefault is the default mapped into 0 to 1 by the range, for
// timeFree (200 − 20) / (2000 − 20) = 180/1980 ≈ 0.091.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    bool isBool;
    float start, end, interval, skew, defaultValue, normalisedDefault;
};

// The host-visible parameter list, in processor order.
const ExpectedParameter expectedParameters[] = {
    { "timeFree", "Time Free", false, 20.0f, 2000.0f, 1.0f,   1.0f, 200.0f,   180.0f / 1980.0f },
    { "timeBpm",  "Time BPM",  false, 0.0f,  19.0f,   1.0f,   1.0f, 13.0f,    13.0f / 19.0f },
    { "sync",     "Sync",      true,  0.0f,  1.0f,    1.0f,   1.0f, 1.0f,     1.0f },
    { "filter",   "Filter",    false, 20.0f, 20000.0f, 0.01f, 0.3f, 20000.0f, 1.0f },
    { "mix",      "Mix",       false, 0.0f,  100.0f,  0.01f,  1.0f, 100.0f,   1.0f },
};
}

TEST (ParameterSet, IdsNamesAndShapesInProcessorOrder)
{
    QMVantrelReverseEffectAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 5);
    // No subgroups: all five parameters sit directly in the parameter tree.
    EXPECT_TRUE (processor.getParameterTree().getSubgroups (false).isEmpty());

    for (int index = 0; index < 5; ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.id);

        // Every parameter must be a ranged one; the null check stops this case before a failed
        // cast is dereferenced.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterIndex(), index);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        // A length limit of 100 is large enough that the full name comes back.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getLabel(), juce::String());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_FALSE (parameter->isOrientationInverted());
        // The tree-state lookup by id must return the very object at this index.
        EXPECT_EQ (processor.valueTreeState.getParameter (expected.id), parameter);

        // Exactly one of the two casts succeeds, and sync is the only boolean.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr, expected.isBool);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr, ! expected.isBool);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.interval, expected.interval);
        EXPECT_FLOAT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // On a fresh processor both the stored default and the current value equal the normalised
        // default, while rawValue gives the default in plain units.
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expected.normalisedDefault);
        EXPECT_FLOAT_EQ (parameter->getValue(), expected.normalisedDefault);
        EXPECT_EQ (rawValue (processor, expected.id), expected.defaultValue);
    }
}

TEST (ParameterSet, IdConstantsAndNames)
{
    EXPECT_EQ (ParameterIds::timeFree, "timeFree");
    EXPECT_EQ (ParameterIds::timeBpm, "timeBpm");
    EXPECT_EQ (ParameterIds::sync, "sync");
    EXPECT_EQ (ParameterIds::filter, "filter");
    EXPECT_EQ (ParameterIds::mix, "mix");
    EXPECT_EQ (ParameterNames::timeFree, "Time Free");
    EXPECT_EQ (ParameterNames::timeBpm, "Time BPM");
    EXPECT_EQ (ParameterNames::sync, "Sync");
    EXPECT_EQ (ParameterNames::filter, "Filter");
    EXPECT_EQ (ParameterNames::mix, "Mix");
}

TEST (ParameterSet, IdsMatchCaseSensitively)
{
    QMVantrelReverseEffectAudioProcessor processor;

    // Case variants of each id are expected to match nothing, giving null from both the parameter
    // and raw-value lookups.
    for (const auto* id : { "timefree", "TimeFree", "timeBPM", "Sync", "FILTER", "Mix", "" })
    {
        SCOPED_TRACE (id);
        EXPECT_EQ (processor.valueTreeState.getParameter (id), nullptr);
        EXPECT_EQ (processor.valueTreeState.getRawParameterValue (id), nullptr);
    }
}

TEST (ParameterSet, LegalValuesSnapToTheirSteps)
{
    QMVantrelReverseEffectAudioProcessor processor;

    struct Case { const char* id; float requested, expected; };
    // Values snap to the range's interval and clamp to its ends: 150.4 becomes 150, 12.6 rounds to
    // 13, 33.333 becomes 33.33 on the 0.01 step, and sync rounds 0.7 up and 0.2 down.
    const Case cases[] = {
        { "timeFree", 150.4f, 150.0f },  { "timeFree", 1.0f, 20.0f },     { "timeFree", 5000.0f, 2000.0f },
        { "timeBpm", 12.6f, 13.0f },     { "timeBpm", -3.0f, 0.0f },      { "timeBpm", 40.0f, 19.0f },
        { "filter", 20000.0f, 20000.0f }, { "filter", 5.0f, 20.0f },
        { "mix", 33.333f, 33.33f },      { "mix", -1.0f, 0.0f },          { "mix", 100.0f, 100.0f },
        { "sync", 0.0f, 0.0f },          { "sync", 0.7f, 1.0f },          { "sync", 0.2f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.requested));
        setParameter (processor, c.id, c.requested);
        // The 1e-3 tolerance absorbs float error from the normalise round trip.
        EXPECT_NEAR (rawValue (processor, c.id), c.expected, 1.0e-3f);
    }
}

TEST (ParameterSet, FilterSkewGivesLowFrequenciesMostOfTheTravel)
{
    QMVantrelReverseEffectAudioProcessor processor;
    const auto& range = processor.valueTreeState.getParameter (ParameterIds::filter)->getNormalisableRange();

    // With skew 0.3, 1000 Hz maps to ((1000 − 20) / 19980)^0.3 ≈ 0.049^0.3 ≈ 0.405, and the
    // midpoint maps back to 20 + 19980 × 0.5^(1/0.3) ≈ 2002 Hz, so frequencies up to about 2 kHz
    // take half the travel.
    EXPECT_NEAR (range.convertTo0to1 (1000.0f), 0.405f, 0.002f);
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 2000.0f, 50.0f);
}
