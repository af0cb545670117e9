#include "ParameterValueTexts.h"
#include "SafeNumberText.h"

#include <cmath>
#include <limits>

namespace ParameterValueTexts
{
namespace
{
    constexpr auto largestFloat = std::numeric_limits<float>::max();

    /** Keeps a converted number finite: NaN counts as no number at all, and infinities become
        the largest float of their sign, which every range then limits to its nearest end. */
    float finite (double value)
    {
        if (std::isnan (value))
            return 0.0f;

        return (float) juce::jlimit ((double) -largestFloat, (double) largestFloat, value);
    }

    /** The number at the start of the text (leading white space allowed), 0 when there is none. */
    float readNumber (const juce::String& text)
    {
        return finite (SafeNumberText::readDouble (text));
    }

    juce::String withTwoDecimals (float value)
    {
        return juce::String ((double) value, 2);
    }
}

juce::String timeFreeToText (float value, int)
{
    return withTwoDecimals (value);
}

float textToTimeFree (const juce::String& text)
{
    return readNumber (text);
}

juce::String divisionToText (const DivisionNames& names, float value)
{
    // The parameter only hands over whole indices from 0 to 19; anything else takes the nearest
    // end of the table (NaN the first entry) rather than reading outside it.
    const auto lastIndex = (float) (names.size() - 1);
    const auto index = value >= lastIndex ? names.size() - 1
                                          : (value >= 1.0f ? (size_t) value : 0);
    return juce::String::fromUTF8 (names[index].c_str());
}

float textToDivision (const DivisionNames& names, const juce::String& text)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (text == juce::String::fromUTF8 (names[i].c_str()))
            return (float) i;

    return 0.0f;
}

juce::String filterToText (float value, int)
{
    if (value > 19999.99f)
        return "OFF";

    if (value >= 1000.0f)
        return withTwoDecimals (value / 1000.0f) + " kHz";

    return withTwoDecimals (value) + " Hz";
}

float textToFilter (const juce::String& text)
{
    if (text == "OFF")
        return 20000.0f;

    // The unit is removed by its length, so a unit typed without its space costs a digit.
    if (text.contains ("kHz"))
        return finite (readNumber (text.dropLastCharacters (4)) * 1000.0f);

    if (text.contains ("Hz"))
        return readNumber (text.dropLastCharacters (3));

    return readNumber (text);
}

juce::String mixToText (float value, int)
{
    // Equivalent to truncating value * 100 to an integer and comparing with 0, without the
    // undefined conversion of a value outside the integer range.
    const auto hundredths = value * 100.0f;

    if (hundredths > -1.0f && hundredths < 1.0f)
        return "0";

    return withTwoDecimals (value);
}

float textToMix (const juce::String& text)
{
    return readNumber (text);
}
}
