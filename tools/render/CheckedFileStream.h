#pragma once

#include <juce_core/juce_core.h>

#include <system_error>

/**
    An output stream onto an open file that checks every write. JUCE's FileOutputStream misses a
    short write in its last buffered block and ignores a failed flush when it seeks, so a file
    cut short by a full disk or a size limit could pass as written. Here the first failure is
    kept in the error given, and every later call fails.
*/
class CheckedFileStream final : public juce::OutputStream
{
public:
    /** Writes to the descriptor from its start; the descriptor stays open and the caller's. */
    CheckedFileStream (int fileDescriptor, std::error_code& firstError);

    bool write (const void* data, size_t numBytes) override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override      { return position; }
    void flush() override                   {}

private:
    const int fd;
    std::error_code& error;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (CheckedFileStream)
};
