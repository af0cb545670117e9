#include "ParameterValueTexts.h"

namespace ParameterValueTexts
{
juce::String timeFreeToText (float value, int)
{
    return juce::String ((double) value, 2);
}

float textToTimeFree (const juce::String& text)
{
    return text.getFloatValue();
}

juce::String divisionToText (const std::array<std::string, 20>& names, float value)
{
    const auto index = (int) value;
    return juce::String::fromUTF8 (names[(size_t) index].c_str());
}

float textToDivision (const std::array<std::string, 20>& names, const juce::String& text)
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
        return juce::String ((double) (value / 1000.0f), 2) + " kHz";

    return juce::String ((double) value, 2) + " Hz";
}

float textToFilter (const juce::String& text)
{
    if (text == "OFF")
        return 20000.0f;

    if (text.contains ("kHz"))
        return text.dropLastCharacters (4).getFloatValue() * 1000.0f;

    if (text.contains ("Hz"))
        return text.dropLastCharacters (3).getFloatValue();

    return text.getFloatValue();
}

juce::String mixToText (float value, int)
{
    if ((int) (value * 100.0f) == 0)
        return "0";

    return juce::String ((double) value, 2);
}

float textToMix (const juce::String& text)
{
    return text.getFloatValue();
}
}
