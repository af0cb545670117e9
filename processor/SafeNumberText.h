#pragma once

#include <juce_core/juce_core.h>

/**
    Number texts from outside (saved states, typed values) before juce::String reads them.

    JUCE's reader (String::getDoubleValue, getFloatValue) sums an exponent's digits in an int,
    which overflows, undefined behaviour, on an exponent of ten or more significant digits.
    Any exponent of eight digits already takes a double beyond its range either way, so the
    digits are cut to 99999999 (keeping the sign): the text reads as the same number, safely.
*/
namespace SafeNumberText
{
    /** The text with any exponent of the leading number bounded as described; other texts unchanged. */
    juce::String withBoundedExponent (const juce::String& text);

    /** What juce::String::getDoubleValue reads from the text, without its overflow. */
    double readDouble (const juce::String& text);
}
