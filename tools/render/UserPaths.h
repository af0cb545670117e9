#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

/**
    Paths as the user typed them. Each goes to the system unchanged, relative to the current
    folder: the tool neither expands "~" nor removes ".." by text, since after a link ".." leads
    somewhere else than the text suggests.
*/
namespace UserPaths
{
    using Path = std::filesystem::path;

    /** A command-line argument as a path (UTF-8). */
    Path fromArgument (const juce::String& text);

    /** The path for messages: the current folder joined with it (unless absolute), nothing removed. */
    juce::String describe (const Path& path);

    /** True for a path that cannot name a file: empty, or ending in a separator (a folder). */
    bool namesFolder (const Path& path);

    /** The output for an input when none is given: "<name>-vantrel.wav" beside it. */
    Path defaultOutput (const Path& input);

    /** The picture beside an output: the same name with ".png" for its extension. */
    Path pictureBeside (const Path& output);

    /** A bundle path for JUCE's plug-in host, which does take juce::File: the system's own
        reading of it, links and ".." resolved, as an absolute path. */
    juce::File forJuce (const Path& path);
}
