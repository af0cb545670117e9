/*
 * Checks that SafeNumberText bounds long exponents in text and that readDouble gives the expected
 * results for huge, tiny, zero-mantissa and unit-suffixed input.
 */
#include "processor/SafeNumberText.h"

#include <gtest/gtest.h>

TEST (SafeNumberText, LongExponentsAreBoundedAndReadTheSame)
{
    struct Case { const char* text; const char* bounded; };
    // An exponent longer than eight digits is expected to become 99999999, keeping its sign and
    // trailing text; eight digits, long runs of leading zeros and text with no mantissa are left
    // as they are.
    const Case cases[] {
        { "1e99999999999", "1e99999999" },
        { " -2.5E+0000000000000000000001x", " -2.5E+0000000000000000000001x" },
        { "7e-123456789012 ms", "7e-99999999 ms" },
        { "12e12345678", "12e12345678" },
        { "e123456789012", "e123456789012" },
        { "abc", "abc" },
        { "", "" },
        { ".5e0000000000000000000000000000000000000000000000000000000000000000000012", ".5e0000000000000000000000000000000000000000000000000000000000000000000012" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SafeNumberText::withBoundedExponent (c.text), juce::String (c.bounded)) << c.text;

    EXPECT_EQ (SafeNumberText::readDouble ("1e99999999999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ (SafeNumberText::readDouble ("-1e99999999999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (SafeNumberText::readDouble ("1e-99999999999"), 0.0);
    // A zero mantissa reads the same as it does with the bounded exponent.
    EXPECT_EQ (SafeNumberText::readDouble ("0e99999999999"), juce::String ("0e99999999").getDoubleValue());
    EXPECT_EQ (SafeNumberText::readDouble ("150 ms"), 150.0);
}
