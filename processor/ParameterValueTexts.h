#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <string>

/** The value texts of the four float parameters: value to text, and text back to value. */
namespace ParameterValueTexts
{
    juce::String timeFreeToText (float value, int maximumLength);
    float textToTimeFree (const juce::String& text);

    juce::String divisionToText (const std::array<std::string, 20>& names, float value);
    float textToDivision (const std::array<std::string, 20>& names, const juce::String& text);

    juce::String filterToText (float value, int maximumLength);
    float textToFilter (const juce::String& text);

    juce::String mixToText (float value, int maximumLength);
    float textToMix (const juce::String& text);
}
