#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    Reading the values typed on the command line. The tool refuses what it cannot read exactly as
    the user meant it, rather than passing it on to a reader that makes some number out of any text.
*/
namespace OptionTexts
{
    /** The number the whole text states (white space around it allowed), followed by nothing or by
        one of the units, with or without a space before it; nothing for any other text, so words,
        NaN, infinities and hexadecimal numbers are not numbers here. The unit found is stored. */
    std::optional<double> readNumber (const juce::String& text, const juce::StringArray& units = {},
                                      juce::String* unitFound = nullptr);

    /** A number within [minimum, maximum] (whole if asked), or nothing. */
    std::optional<double> readNumberIn (const juce::String& text, double minimum, double maximum,
                                        bool whole, const juce::StringArray& units = {});
}
