#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The plug-in's parameters as command-line options. Each value is checked here and handed to
    the plug-in as a text its own reader takes exactly, because that reader (as hosts need it)
    makes a value out of any text: "abc" would set the filter to 20 Hz.
*/
namespace ParameterOptions
{
    struct Option
    {
        const char* flag;
        const char* parameterName;
    };

    inline constexpr Option options[] {
        { "--sync", "Sync" }, { "--division", "Time BPM" }, { "--time-free", "Time Free" },
        { "--filter", "Filter" }, { "--mix", "Mix" },
    };

    /** The text to give the hosted parameter for what the user typed, or empty with a message
        that says what the option accepts. Division names are the plug-in's own, asked of it. */
    juce::String pluginText (const Option& option, juce::AudioProcessorParameter& parameter,
                             const juce::String& typed, juce::String& error);
}
