#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <vector>

/**
    The files the tool writes. No run may destroy a file the user did not ask to replace: the
    input, another output, or anything at an output path that is not a plain file (a folder,
    a device, a pipe, a link).
*/
namespace OutputFiles
{
    using Path = std::filesystem::path;

    /** True if both paths name the same file: the same file on disk, through whatever path or link
        (hard or symbolic), or, where one does not exist yet, the same place once links are followed. */
    bool areSame (const Path& a, const Path& b);

    /** Absent or a regular file, the only things an output may replace; false with the reason. */
    bool isReplaceable (const Path& output, juce::String& error);

    /** Checks, before any work, the files a run will write: each names a file (not a folder), none
        is the input (if there is one), no two are the same file, and each is absent or a regular
        file that nothing visible stops being replaced. False with the reason. */
    bool check (const Path* input, const std::vector<Path>& outputs, juce::String& error);
}
