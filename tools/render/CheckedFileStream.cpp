/*
 * Passes every write and seek straight to FileSystem on one descriptor, keeping the first failure
 * in the shared error so each later call fails at once.
 */
#include "CheckedFileStream.h"

#include "FileSystem.h"

CheckedFileStream::CheckedFileStream (int fileDescriptor, std::error_code& firstError)
    : fd (fileDescriptor), error (firstError)
{
}

bool CheckedFileStream::write (const void* data, size_t numBytes)
{
    if (error || ! FileSystem::writeAll (fd, data, numBytes, error))
        return false;

    // The position moves only after a complete write.
    position += (juce::int64) numBytes;
    return true;
}

bool CheckedFileStream::setPosition (juce::int64 newPosition)
{
    if (error || ! FileSystem::seekTo (fd, newPosition, error))
        return false;

    position = newPosition;
    return true;
}
