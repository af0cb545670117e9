#pragma once

#include <juce_core/juce_core.h>

/** The IDs by which everything in the plug-in, and every saved state, reaches a parameter. */
namespace ParameterIds
{
    inline const juce::String timeFree { "timeFree" };
    inline const juce::String timeBpm  { "timeBpm" };
    inline const juce::String sync     { "sync" };
    inline const juce::String filter   { "filter" };
    inline const juce::String mix      { "mix" };
}

/** The names hosts show for the parameters. */
namespace ParameterNames
{
    inline const juce::String timeFree { "Time Free" };
    inline const juce::String timeBpm  { "Time BPM" };
    inline const juce::String sync     { "Sync" };
    inline const juce::String filter   { "Filter" };
    inline const juce::String mix      { "Mix" };
}
