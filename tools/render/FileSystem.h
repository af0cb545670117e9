#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <system_error>

/**
    The file operations the render tool builds on, done as the system does them: a path goes to
    the system as the user wrote it, and every result is checked. Paths are std::filesystem paths
    because juce::File rewrites them ("~" and ".." by text), which the system does not.
*/
namespace FileSystem
{
    using Path = std::filesystem::path;

    /** What is at a path, a final link not followed: not_found if nothing, none if it cannot be told. */
    std::filesystem::file_type typeAt (const Path& path);

    /** What a message says of something that is not a regular file, after its name: "is a
        folder, not a regular file", "is a FIFO (named pipe), not a regular file", ... */
    juce::String notRegularFile (std::filesystem::file_type type);

    /** The system's words for an error. */
    juce::String describe (const std::error_code& error);

    /** A new file, created for writing only if nothing at all has the name (not even a dangling
        link); the descriptor, or -1. Readable by the user alone while it is written when private. */
    int createNew (const Path& path, bool isPrivate, std::error_code& error);

    /** Writes every byte at the file's position, going on after a short write; false at the first
        failure (a full disk, a size limit). */
    bool writeAll (int fileDescriptor, const void* data, size_t numBytes, std::error_code& error);

    /** Moves the file's position. */
    bool seekTo (int fileDescriptor, juce::int64 position, std::error_code& error);

    /** Gives a finished file the permission bits of the file it will replace (if there is one),
        flushes it to the disk and closes it; false if any of that fails. The descriptor is closed
        in any case. */
    bool finish (int fileDescriptor, const Path& willReplace, std::error_code& error);

    /** Closes a descriptor whose file is given up. */
    void closeQuietly (int fileDescriptor);

    /** Makes a folder; made tells whether it was new (an existing folder is no failure). */
    bool makeFolder (const Path& path, bool& made, std::error_code& error);

    /** Removes a folder if it is empty, a file if it is there; failures are of no interest. */
    void removeFolder (const Path& path);
    void removeFile (const Path& path);

    /** Renames a file onto a name nothing has; fails rather than replace anything there. */
    bool moveToFreeName (const Path& from, const Path& to, std::error_code& error);

    /** Renames a file onto another, which it replaces in one step. */
    bool moveOver (const Path& from, const Path& to, std::error_code& error);

    /** Swaps two files in one step where the system can (Linux); otherwise, or where the file
        system cannot, fails with std::errc::operation_not_supported. */
    bool exchange (const Path& a, const Path& b, std::error_code& error);

    /** Why the file at a path (if any) cannot be replaced by a rename, as far as can be seen
        before trying: it is immutable or append-only, or another user's in a folder with the
        sticky bit. Empty if nothing visible stops it. */
    juce::String whyNotReplaceable (const Path& path);

    /** A name for a temporary file in a folder: short and random, so it fits beside any file
        name and cannot be guessed in advance. */
    Path temporaryNameIn (const Path& folder);
}
