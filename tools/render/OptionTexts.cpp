#include "OptionTexts.h"

namespace OptionTexts
{
namespace
{
    // Three exponent digits reach past the double range; more would only make JUCE's reader,
    // which sums them in an int, overflow.
    constexpr int maximumExponentDigits = 3;

    bool isDigit (juce::juce_wchar c)    { return c >= '0' && c <= '9'; }

    /** The length of the decimal number at the start of the text: sign, digits with an optional
        fraction, optional exponent; 0 when the text does not start with one. */
    int lengthOfNumber (const juce::String& text)
    {
        int i = 0;
        const auto at = [&] (int index) { return index < text.length() ? text[index] : 0; };

        if (at (i) == '-' || at (i) == '+')
            ++i;

        int digits = 0;

        for (; isDigit (at (i)); ++i)
            ++digits;

        if (at (i) == '.')
            for (++i; isDigit (at (i)); ++i)
                ++digits;

        if (digits == 0)
            return 0;

        if (at (i) == 'e' || at (i) == 'E')
        {
            auto j = i + 1;

            if (at (j) == '-' || at (j) == '+')
                ++j;

            const auto exponentStart = j;

            for (; isDigit (at (j)); ++j) {}

            const auto exponentDigits = j - exponentStart;

            if (exponentDigits == 0 || exponentDigits > maximumExponentDigits)
                return 0;

            i = j;
        }

        return i;
    }
}

std::optional<double> readNumber (const juce::String& text, const juce::StringArray& units, juce::String* unitFound)
{
    const auto trimmed = text.trim();
    const auto length = lengthOfNumber (trimmed);

    if (length == 0)
        return {};

    const auto rest = trimmed.substring (length).trimStart();

    if (rest.isNotEmpty() && ! units.contains (rest))
        return {};

    if (unitFound != nullptr)
        *unitFound = rest;

    return trimmed.substring (0, length).getDoubleValue();
}

std::optional<double> readNumberIn (const juce::String& text, double minimum, double maximum,
                                    bool whole, const juce::StringArray& units)
{
    const auto number = readNumber (text, units);

    if (! number || *number < minimum || *number > maximum || (whole && *number != std::floor (*number)))
        return {};

    return number;
}
}
