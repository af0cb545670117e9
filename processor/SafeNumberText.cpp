/*
 * Bounds the exponent of a number text before JUCE reads it. The text is scanned with the reader's
 * own syntax: sign, digits with at most one point, then 'e' or 'E', a sign and the exponent
 * digits. An exponent of more than eight significant digits is replaced, and everything else is
 * kept as it was.
 */
#include "SafeNumberText.h"

namespace SafeNumberText
{

juce::String withBoundedExponent (const juce::String& text)
{
    constexpr int maxExponentDigits = 8;

    // The same number syntax as juce::CharacterFunctions::readDoubleValue.
    auto p = text.getCharPointer().findEndOfWhitespace();

    if (*p == '-' || *p == '+')
        ++p;

    bool anyDigit = false;
    bool decimalPointFound = false;

    for (;; ++p)
    {
        if (p.isDigit())
            anyDigit = true;
        else if (*p == '.' && ! decimalPointFound)
            decimalPointFound = true;
        else
            break;
    }

    if (! anyDigit || (*p != 'e' && *p != 'E'))
        return text;

    ++p;

    if (*p == '-' || *p == '+')
        ++p;

    const auto digitsStart = p;
    int significantDigits = 0;

    // Leading zeros are not counted, so "1e000000000005" keeps its exponent of 5.
    for (; p.isDigit(); ++p)
        if (significantDigits > 0 || *p != '0')
            ++significantDigits;

    if (significantDigits <= maxExponentDigits)
        return text;

    // For example, "2e-0012345678901" becomes "2e-99999999": the text up to the digits, the eight
    // nines, then whatever followed the digits.
    return juce::String (text.getCharPointer(), digitsStart) + juce::String::repeatedString ("9", maxExponentDigits)
         + juce::String (p);
}

double readDouble (const juce::String& text)
{
    return withBoundedExponent (text).getDoubleValue();
}

}
