/*
 * Turns what the user typed for one of the plug-in's parameters into the exact text that parameter
 * takes. pluginText() picks a reader by the option's parameter name: on or off for Sync, the
 * plug-in's own names for Time BPM, OFF or a frequency for Filter, milliseconds for Time Free, and
 * a percentage for any other name. Each reader returns either the text to set or an empty string
 * with a message stating what the option accepts.
 */
#include "ParameterOptions.h"
#include "OptionTexts.h"

namespace ParameterOptions
{
namespace
{
    /** The names a hosted step parameter shows, in order. The VST3 parameter does not announce
        its steps, so its range is sampled finely enough to meet every one. */
    juce::StringArray namesOf (juce::AudioProcessorParameter& parameter)
    {
        // The normalised range is sampled at 1001 points, 0, 0.001, … 1. A name equal to the one
        // just before it is skipped, so each step appears once, in range order.
        constexpr int samples = 1000;
        juce::StringArray names;

        for (int i = 0; i <= samples; ++i)
        {
            const auto name = parameter.getText ((float) i / (float) samples, 64);

            if (names.isEmpty() || names[names.size() - 1] != name)
                names.add (name);
        }

        return names;
    }

    juce::String number (double value)
    {
        // Values reach the plug-in written with six decimal places, in plain decimal form.
        return juce::String (value, 6);
    }

    // A typed name is kept only if the plug-in turns it into a value and back into the same text.
    // A variant in case or spelling therefore fails, because it reads back as the plug-in's own
    // spelling.
    juce::String divisionText (juce::AudioProcessorParameter& parameter, const juce::String& typed, juce::String& error)
    {
        // A name the plug-in reads back to itself is one of its names, exactly.
        if (typed.isNotEmpty() && parameter.getText (parameter.getValueForText (typed), 64) == typed)
            return typed;

        // The names are gathered only for the message, which costs 1001 getText calls.
        error = "--division takes one of " + namesOf (parameter).joinIntoString (", ") + " (exactly so), not \"" + typed + "\"";
        return {};
    }

    juce::String filterText (const juce::String& typed, juce::String& error)
    {
        // OFF is matched exactly after trimming, so "off" is refused.
        if (typed.trim() == "OFF")
            return "OFF";

        juce::String unit;

        if (const auto value = OptionTexts::readNumber (typed, { "Hz", "kHz" }, &unit))
        {
            // The range is tested after "kHz" is converted. Example: "0.5 kHz" gives 500 and
            // passes; "25 kHz" gives 25000 and is refused.
            const auto hertz = unit == "kHz" ? *value * 1000.0 : *value;

            if (hertz >= 20.0 && hertz <= 20000.0)
                return number (hertz);
        }

        error = "--filter takes OFF or a cutoff from 20 Hz to 20 kHz, e.g. 500, \"500 Hz\", \"2 kHz\", not \"" + typed + "\"";
        return {};
    }
}

juce::String pluginText (const Option& option, juce::AudioProcessorParameter& parameter,
                         const juce::String& typed, juce::String& error)
{
    const juce::String name (option.parameterName);

    if (name == "Sync")
    {
        // Any case is accepted, but the plug-in is always given "On" or "Off".
        if (typed.trim().equalsIgnoreCase ("on") || typed.trim().equalsIgnoreCase ("off"))
            return typed.trim().equalsIgnoreCase ("on") ? "On" : "Off";

        error = "--sync takes on or off, not \"" + typed + "\"";
        return {};
    }

    if (name == "Time BPM")
        return divisionText (parameter, typed, error);

    if (name == "Filter")
        return filterText (typed, error);

    if (name == "Time Free")
    {
        if (const auto value = OptionTexts::readNumberIn (typed, 20.0, 2000.0, false, { "ms" }))
            return number (*value);

        error = "--time-free takes a time from 20 to 2000 ms, e.g. 150 or \"150 ms\", not \"" + typed + "\"";
        return {};
    }

    // Every option not matched above is read as a percentage, so its message names --mix.
    if (const auto value = OptionTexts::readNumberIn (typed, 0.0, 100.0, false, { "%" }))
        return number (*value);

    error = "--mix takes a percentage from 0 to 100, e.g. 50 or 50%, not \"" + typed + "\"";
    return {};
}
}
