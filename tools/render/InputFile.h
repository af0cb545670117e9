#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>

/**
    The file a render reads. Only a regular file is read: anything else is refused at once with
    what it is. It is opened without waiting, so a FIFO put in its place after the check cannot
    hold the tool up, and checked again once open.
*/
class InputFile
{
public:
    InputFile() = default;
    ~InputFile();

    /** Opens the file; false with a one-line reason. */
    bool open (const std::filesystem::path& path, juce::String& error);

    /** The file's size in bytes when it was opened. */
    juce::int64 getSize() const noexcept    { return size; }

    /** Reads up to numBytes from a position: the number read, fewer only at the end of the
        file, -1 if reading fails. */
    juce::int64 read (juce::int64 position, void* destination, size_t numBytes);

private:
    int fd = -1;
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (InputFile)
};
