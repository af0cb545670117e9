#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/**
    The files the tool writes. No run may destroy a file the user did not ask to replace: the
    input, another output, or anything at an output path that is not a plain file (a folder,
    a device, a pipe, a link).
*/
namespace OutputFiles
{
    /** True if both paths name the same file: the same file on disk, through whatever path or link
        (hard or symbolic), or, where one does not exist yet, the same place once links are followed. */
    bool areSame (const juce::File& a, const juce::File& b);

    /** Checks, before any work, the files a run will write: none is the input (if there is one), no
        two are the same file, and each is absent or a regular file. False with the reason. */
    bool check (const juce::File& input, const juce::Array<juce::File>& outputs, juce::String& error);

    /**
        Each file is written under a temporary name beside its destination (creating the folder),
        and all are renamed into place by commit() once every one is complete. Whatever has not
        been committed is deleted when this goes, so a failed run leaves no partial file and an
        existing file as it was.
    */
    class Pending
    {
    public:
        Pending() = default;
        ~Pending();

        /** The temporary file to write for a destination; juce::File() with the reason if its
            folder cannot be made or written to. */
        juce::File add (const juce::File& destination, juce::String& error);

        /** Renames every temporary file onto its destination; false with the reason if one fails. */
        bool commit (juce::String& error);

    private:
        std::vector<std::pair<juce::File, juce::File>> files;   // temporary, destination

        JUCE_DECLARE_NON_COPYABLE (Pending)
    };
}
