/*
 * Checks the output paths of a run before anything is written. check() walks the outputs in order
 * and refuses a path that names a folder, one that is the input, one that repeats an earlier
 * output, and one that isReplaceable() or FileSystem::whyNotReplaceable() rejects. areSame() is
 * the comparison behind the input and repeat tests. PendingOutputs::commit() calls isReplaceable()
 * again just before the files are put in place.
 */
#include "OutputFiles.h"

#include "FileSystem.h"
#include "UserPaths.h"

namespace OutputFiles
{
namespace fs = std::filesystem;

bool areSame (const Path& a, const Path& b)
{
    std::error_code ec;

    // equivalent() fails with ec set when either path does not exist, and it fails for any new
    // output, so the next step is needed.
    if (fs::equivalent (a, b, ec))
        return true;

    // Where a file does not exist yet: the system's reading of the rest of the path decides.
    std::error_code ecA, ecB;
    // weakly_canonical resolves the existing leading part of the path through its links and
    // normalises the rest as text. Example: with a folder "out", "out/../a.wav" and "a.wav" give
    // the same place.
    const auto placeA = fs::weakly_canonical (a, ecA);
    const auto placeB = fs::weakly_canonical (b, ecB);

    // If either path cannot be resolved, only identical text counts as the same file.
    if (ecA || ecB)
        return a == b;

    return placeA == placeB;
}

bool isReplaceable (const Path& output, juce::String& error)
{
    const auto type = FileSystem::typeAt (output);

    // A link is not followed: replacing it would drop the link, writing through it would change another file.
    if (type == fs::file_type::not_found || type == fs::file_type::regular)
        return true;

    error = UserPaths::describe (output) + " " + FileSystem::notRegularFile (type) + ": the tool only replaces regular files";
    return false;
}

bool check (const Path* input, const std::vector<Path>& outputs, juce::String& error)
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto name = UserPaths::describe (outputs[i]);

        if (UserPaths::namesFolder (outputs[i]))
        {
            error = name + " names a folder (it ends in a separator): give a file name for the output";
            return false;
        }

        if (input != nullptr && areSame (outputs[i], *input))
        {
            error = name + " is the input file: give another output path";
            return false;
        }

        // Each output is compared only with the ones before it, so each pair is tested once.
        for (size_t j = 0; j < i; ++j)
        {
            if (areSame (outputs[i], outputs[j]))
            {
                error = name + " is given for two outputs: the WAV and the picture need their own files";
                return false;
            }
        }

        if (! isReplaceable (outputs[i], error))
            return false;

        if (const auto reason = FileSystem::whyNotReplaceable (outputs[i]); reason.isNotEmpty())
        {
            error = "cannot replace " + name + ": " + reason;
            return false;
        }
    }

    return true;
}
}
