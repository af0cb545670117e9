#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <string>

/**
    The value texts of the four float parameters: value to text, and text back to value.

    Text-to-value functions always return a finite number (a NaN would become the parameter's
    value, since the range's snapping and limiting let NaN through); the parameter limits the
    number to its range and step.
*/
namespace ParameterValueTexts
{
    using DivisionNames = std::array<std::string, 20>;

    juce::String timeFreeToText (float value, int maximumLength);
    float textToTimeFree (const juce::String& text);

    juce::String divisionToText (const DivisionNames& names, float value);
    float textToDivision (const DivisionNames& names, const juce::String& text);

    juce::String filterToText (float value, int maximumLength);
    float textToFilter (const juce::String& text);

    juce::String mixToText (float value, int maximumLength);
    float textToMix (const juce::String& text);
}
