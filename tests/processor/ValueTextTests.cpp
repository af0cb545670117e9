/*
 * Checks how the timeFree, timeBpm, filter and mix parameters turn values into text and text back
 * into values, both through the processor's parameters as a host or the editor calls them, and
 * through the ParameterValueTexts functions directly. The tables at the top drive most tests: each
 * row names a parameter id, a plain value and a text, and each loop looks the parameter up in a
 * fresh processor's valueTreeState. Rows for the functions hold what they return before any
 * clamping, while tests through getValueForText see values already limited to each range. Division
 * texts come from a ReverseEngine's divisionNames table, and each processor has its own.
 */
#include "ProcessorTestSupport.h"
#include "processor/ParameterValueTexts.h"

#include <gtest/gtest.h>

using namespace ProcessorTestSupport;

namespace
{
// The value is plain, in the parameter's own units or division index, not normalised; the same row
// shape serves both directions.
struct TextCase { const char* id; float value; const char* text; };

// Value to text, through each parameter's own function as hosts and the editor reach it.
const TextCase valueToTextCases[] = {
    { "timeFree", 200.0f, "200.00" },  { "timeFree", 20.0f, "20.00" },     { "timeFree", 2000.0f, "2000.00" },
    { "timeBpm", 13.0f, "1/4" },       { "timeBpm", 0.0f, "1/64 T" },      { "timeBpm", 18.0f, "1 BAR" },
    { "timeBpm", 19.0f, "2 BARS" },
    { "filter", 20000.0f, "OFF" },     { "filter", 19999.99f, "20.00 kHz" }, { "filter", 2000.0f, "2.00 kHz" },
    { "filter", 1000.0f, "1.00 kHz" }, { "filter", 999.99f, "999.99 Hz" }, { "filter", 20.0f, "20.00 Hz" },
    { "mix", 0.0f, "0" },              { "mix", 0.01f, "0.01" },           { "mix", 50.0f, "50.00" },
    { "mix", 100.0f, "100.00" },
};

// Text to value, exactly as the functions read it (before the parameter limits the number).
const TextCase textToValueCases[] = {
    { "timeFree", 150.0f, "150" },     { "timeFree", 150.0f, "150 ms" },   { "timeFree", 0.0f, "abc" },
    { "timeFree", 0.0f, "" },
    { "timeBpm", 13.0f, "1/4" },       { "timeBpm", 19.0f, "2 BARS" },     { "timeBpm", 0.0f, "1/64 T" },
    { "timeBpm", 0.0f, "1/4 " },       { "timeBpm", 0.0f, "1 bar" },       { "timeBpm", 0.0f, "1/8T" },
    { "timeBpm", 0.0f, "4" },
    { "filter", 20000.0f, "OFF" },     { "filter", 0.0f, "off" },          { "filter", 2000.0f, "2 kHz" },
    { "filter", 20000.0f, "20 kHz" },  { "filter", 0.0f, "2kHz" },         { "filter", 1000.0f, "12kHz" },
    { "filter", 1230.0f, "1.23 kHz" }, { "filter", 500.0f, "500 Hz" },     { "filter", 50.0f, "500Hz" },
    { "filter", 500.0f, "500 hz" },    { "filter", 500.0f, "500" },
    { "mix", 0.0f, "0" },              { "mix", 50.0f, "50" },             { "mix", 50.0f, "50 %" },
    { "mix", 0.0f, "abc" },
};

// Texts a host or a user may send that are no proper value texts at all.
const char* const badTexts[] = {
    "", " ", "   \t ", "abc", "-", ".", "e5", "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "nan kHz",
    "inf kHz", "-inf Hz", "1e39", "-1e39", "1e308 kHz", "1e400", "-1e400 Hz", "99999999999999999999999",
    "-5", "-20000 Hz", "3 s", "200 samples", "1/3", "OFFF", "kHz", "Hz", "k", "\xc2\xb5s",
    "\xe2\x88\x9e", "\xef\xbc\x95\xef\xbc\x90\xef\xbc\x90 Hz", "\xd9\xa5\xd9\xa0", "1,5 kHz", "0x10",
    "\xf0\x9f\x8e\xb5 kHz", "1/4\xc2\xa0",
};

// The id must name a parameter in the processor's tree, because the pointer getParameter returns
// is dereferenced without a check.
juce::RangedAudioParameter& parameter (QMVantrelReverseEffectAudioProcessor& processor, const char* id)
{
    return *processor.valueTreeState.getParameter (id);
}
}

// Each plain value is normalised with convertTo0to1 and then written with getText, which is the
// path a host takes.
TEST (ValueTexts, ValueToText)
{
    QMVantrelReverseEffectAudioProcessor processor;

    for (const auto& c : valueToTextCases)
    {
        // The trace labels each failure with its row, since every row runs in the same loop.
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        auto& p = parameter (processor, c.id);
        // A maximum length of 1024 keeps any length limit out of the comparison; for example
        // timeBpm 13 must come out as "1/4" and filter 20000 as "OFF".
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 1024), juce::String::fromUTF8 (c.text));
    }
}

// A host's maximum string length of 0, 1 or 3 must give the same text as 1024, so short limits
// never cut the text.
TEST (ValueTexts, MaximumLengthNeverShortensAText)
{
    QMVantrelReverseEffectAudioProcessor processor;

    for (const auto* id : { "timeFree", "filter", "mix", "timeBpm" })
    {
        auto& p = parameter (processor, id);

        for (const auto length : { 0, 1, 3 })
            EXPECT_EQ (p.getText (p.getDefaultValue(), length), p.getText (p.getDefaultValue(), 1024)) << id;
    }

    // The free function shows the same rule: six characters come back although three were asked
    // for.
    EXPECT_EQ (ParameterValueTexts::timeFreeToText (200.0f, 3), "200.00");
}

// The functions are called directly, so the rows show raw readings such as "12kHz" giving 1000,
// "500Hz" giving 50 and "1/4 " with its trailing space giving 0.
TEST (ValueTexts, TextToValueFunctions)
{
    // The engine is only a source of the divisionNames table that textToDivision searches.
    const ReverseEngine engine;

    for (const auto& c : textToValueCases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.text + "\"");
        const auto text = juce::String::fromUTF8 (c.text);
        const auto id = juce::String (c.id);

        // Any id other than the first three falls through to textToMix.
        const auto value = id == "timeFree" ? ParameterValueTexts::textToTimeFree (text)
                         : id == "timeBpm"  ? ParameterValueTexts::textToDivision (engine.divisionNames, text)
                         : id == "filter"   ? ParameterValueTexts::textToFilter (text)
                                            : ParameterValueTexts::textToMix (text);
        // EXPECT_FLOAT_EQ allows a few units in the last place, so 1.23 kHz may read as a float
        // near 1230.
        EXPECT_FLOAT_EQ (value, c.value);
    }
}

// Through getValueForText, text that holds no number lands on the range's start, for example 20
// for timeFree and 0 for mix.
TEST (ValueTexts, UnreadableTextsGiveTheBottomOfTheRange)
{
    QMVantrelReverseEffectAudioProcessor processor;

    for (const auto* id : { "timeFree", "timeBpm", "filter", "mix" })
    {
        auto& p = parameter (processor, id);
        EXPECT_EQ (p.convertFrom0to1 (p.getValueForText ("abc")), p.getNormalisableRange().start) << id;
    }
}

// Each value is written with getText at length 0 and read back with getValueForText, which must
// land within 0.001 of it; filter 999.99 checks the Hz side of the change to kHz.
TEST (ValueTexts, EveryWrittenTextReadsBackToItsValue)
{
    QMVantrelReverseEffectAudioProcessor processor;

    struct Case { const char* id; float value; };
    const Case cases[] = { { "timeFree", 20.0f }, { "timeFree", 1234.0f }, { "timeBpm", 0.0f }, { "timeBpm", 7.0f },
                           { "timeBpm", 19.0f }, { "filter", 20.0f }, { "filter", 999.99f }, { "filter", 1230.0f },
                           { "filter", 20000.0f }, { "mix", 0.0f }, { "mix", 0.01f }, { "mix", 73.25f } };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        const auto text = p.getText (p.convertTo0to1 (c.value), 0);
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (text)), c.value, 1.0e-3f) << c.id << " " << text;
    }
}

// Every bad text must give a finite normalised value within 0 to 1, then a raw value inside the
// range once it is set, and a text that is not empty.
TEST (ValueTexts, BadTextsGiveAValueInRange)
{
    QMVantrelReverseEffectAudioProcessor processor;

    for (const auto* id : { "timeFree", "timeBpm", "filter", "mix" })
    {
        auto& p = parameter (processor, id);
        const auto& range = p.getNormalisableRange();

        for (const auto* bad : badTexts)
        {
            SCOPED_TRACE (juce::String (id) + " \"" + juce::String::fromUTF8 (bad) + "\"");
            const auto normalised = p.getValueForText (juce::String::fromUTF8 (bad));
            ASSERT_TRUE (std::isfinite (normalised));
            EXPECT_GE (normalised, 0.0f);
            EXPECT_LE (normalised, 1.0f);

            // Setting the value through the host path updates the raw value that rawValue reads
            // back.
            p.setValueNotifyingHost (normalised);
            const auto raw = rawValue (processor, id);
            ASSERT_TRUE (std::isfinite (raw));
            EXPECT_GE (raw, range.start);
            EXPECT_LE (raw, range.end);
            EXPECT_FALSE (p.getText (p.getValue(), 0).isEmpty());
        }
    }
}

// Numbers beyond the range are clamped to the nearer end and NaN goes to the bottom, for example
// timeFree "1e39" gives 2000 and "nan" gives 20.
TEST (ValueTexts, NumbersFarOutsideTheRangeGiveTheNearestEnd)
{
    QMVantrelReverseEffectAudioProcessor processor;

    struct Case { const char* id; const char* text; float expected; };
    const Case cases[] = {
        { "timeFree", "1e39", 2000.0f },  { "timeFree", "-1e39", 20.0f },  { "timeFree", "inf", 2000.0f },
        { "timeFree", "nan", 20.0f },     { "filter", "1e308 kHz", 20000.0f }, { "filter", "-inf Hz", 20.0f },
        { "filter", "nan kHz", 20.0f },   { "mix", "1e400", 100.0f },      { "mix", "-5", 0.0f },
        { "mix", "NaN", 0.0f },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // EXPECT_EQ is exact here because each expected value is a range end, which the conversion
        // should return unchanged.
        EXPECT_EQ (p.convertFrom0to1 (p.getValueForText (c.text)), c.expected) << c.id << " " << c.text;
    }
}

// For every bad text, each of the four functions must return a finite number before any parameter
// clamps it.
TEST (ValueTexts, TextFunctionsNeverReturnNaN)
{
    const ReverseEngine engine;

    for (const auto* bad : badTexts)
    {
        const auto text = juce::String::fromUTF8 (bad);
        EXPECT_TRUE (std::isfinite (ParameterValueTexts::textToTimeFree (text))) << bad;
        EXPECT_TRUE (std::isfinite (ParameterValueTexts::textToDivision (engine.divisionNames, text))) << bad;
        EXPECT_TRUE (std::isfinite (ParameterValueTexts::textToFilter (text))) << bad;
        EXPECT_TRUE (std::isfinite (ParameterValueTexts::textToMix (text))) << bad;
    }
}

TEST (ValueTexts, DivisionTextOutsideTheTableTakesTheNearestEnd)
{
    const ReverseEngine engine;
    const auto& names = engine.divisionNames;

    struct Case { float value; const char* text; };
    const Case cases[] = { { -1.0f, "1/64 T" }, { 0.9f, "1/64 T" }, { 13.7f, "1/4" }, { 19.5f, "2 BARS" },
                           { 1.0e9f, "2 BARS" }, { std::numeric_limits<float>::quiet_NaN(), "1/64 T" },
                           { std::numeric_limits<float>::infinity(), "2 BARS" },
                           { -std::numeric_limits<float>::infinity(), "1/64 T" } };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterValueTexts::divisionToText (names, c.value), c.text) << c.value;
}

// Changing one processor's division names changes only that processor's timeBpm texts, in both
// directions; the other keeps "1/4" and reads "changed" as 0.
TEST (ValueTexts, DivisionTextsReadTheirOwnInstancesEngine)
{
    QMVantrelReverseEffectAudioProcessor first, second;
    first.reverseEngine.divisionNames[13] = "changed";

    auto& firstParameter = parameter (first, "timeBpm");
    auto& secondParameter = parameter (second, "timeBpm");
    // Both processors are the same class, so one normalised position for index 13 suits both
    // parameters.
    const auto quarter = firstParameter.convertTo0to1 (13.0f);

    EXPECT_EQ (firstParameter.getText (quarter, 0), "changed");
    EXPECT_EQ (secondParameter.getText (quarter, 0), "1/4");
    EXPECT_FLOAT_EQ (firstParameter.getValueForText ("changed"), quarter);
    EXPECT_FLOAT_EQ (secondParameter.getValueForText ("changed"), 0.0f);
}
