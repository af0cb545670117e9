#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>
#include <vector>

/**
    The files a run writes, written aside and put in place together. Each is written to a new
    temporary file beside its destination, checked write by write and flushed to the disk, and
    only then renamed into place: all of them, or, if one cannot be, none (those done are
    undone). Until then nothing the user has is touched, and whatever the run made (temporary
    files, folders) goes when this does, or when a signal ends the run.
*/
class PendingOutputs
{
public:
    using Path = std::filesystem::path;

    PendingOutputs() = default;
    ~PendingOutputs();

    /** Makes the missing folders and a temporary file for every destination, before any work
        that could be lost to a folder that cannot be made; false with the reason. */
    bool prepare (const std::vector<Path>& destinations, juce::String& error);

    /** A stream onto the temporary file of a destination (its index in prepare()). */
    std::unique_ptr<juce::OutputStream> createStream (size_t index);

    /** Checks that every byte of every file was written, flushes the files to the disk, and
        puts them all in place; false with the reason, with every destination as it was. */
    bool commit (juce::String& error);

private:
    struct Output
    {
        Path destination, temporary;
        Path replaced;                      // where the replaced file waits until every output is in place
        int fd = -1;
        std::error_code writeError;         // the first failed write to the temporary file
        int temporaryTicket = -1, replacedTicket = -1;
        bool placed = false, exchanged = false;
    };

    std::vector<Output> outputs;
    std::vector<std::pair<Path, int>> madeFolders;     // with their signal tickets, outermost first
    bool committed = false;

    bool makeFolders (const Path& folder, juce::String& error);
    bool place (Output& output, juce::String& error);
    void undo (Output& output, juce::String& error);

    JUCE_DECLARE_NON_COPYABLE (PendingOutputs)
};
