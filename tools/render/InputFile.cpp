/*
 * Opens and reads the one input file of a render, refusing anything but a regular file. open()
 * first asks the system what the path names without opening it, then opens the file for reading
 * without blocking, checks the type of what was actually opened, and records its size. read() then
 * takes bytes from any position through the same descriptor, and the destructor closes it. The
 * helpers in the anonymous namespace hide the differences between the Windows and POSIX calls for
 * opening, status and closing.
 */
#include "InputFile.h"

#include "FileSystem.h"
#include "UserPaths.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace
{
    namespace fs = std::filesystem;

   #if JUCE_WINDOWS
    using Status = struct _stat64;
    int openForReading (const fs::path& path)   { return _wopen (path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT); }
    int statusOf (int fd, Status& status)       { return _fstat64 (fd, &status); }
    int closeFile (int fd)                      { return _close (fd); }
   #else
    using Status = struct stat;
    // O_NONBLOCK stops a FIFO swapped in after the status check from blocking the open. O_NOCTTY
    // stops a terminal device from becoming the controlling terminal. O_CLOEXEC keeps the
    // descriptor out of any program this process executes.
    int openForReading (const fs::path& path)   { return ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); }
    int statusOf (int fd, Status& status)       { return fstat (fd, &status); }
    int closeFile (int fd)                      { return ::close (fd); }
   #endif

    juce::String notRegular (const fs::path& path, fs::file_type type)
    {
        return UserPaths::describe (path) + " " + FileSystem::notRegularFile (type) + ": the tool reads only regular files";
    }
}

InputFile::~InputFile()
{
    if (fd >= 0)
        closeFile (fd);
}

bool InputFile::open (const fs::path& path, juce::String& error)
{
    // The type is checked before opening: opening a FIFO for reading would wait for a writer.
    std::error_code ec;
    // fs::status follows links, so a link that leads to a regular file is accepted as the input.
    const auto type = fs::status (path, ec).type();

    if (type != fs::file_type::regular)
    {
        error = type == fs::file_type::not_found || ec ? "cannot read " + UserPaths::describe (path) + ": " + FileSystem::describe (ec)
                                                       : notRegular (path, type);
        return false;
    }

    fd = openForReading (path);
    Status status {};

    // If fstat fails, fd is already open; it is kept in the member, so the destructor closes it.
    if (fd < 0 || statusOf (fd, status) != 0)
    {
        error = "cannot read " + UserPaths::describe (path) + ": " + FileSystem::describe ({ errno, std::generic_category() });
        return false;
    }

    // Whatever was opened is what counts: the path may have changed since it was checked.
    if ((status.st_mode & S_IFMT) != S_IFREG)
    {
        // The st_mode bits are not mapped to a file type here, so the message names the file only
        // as not regular.
        error = notRegular (path, fs::file_type::unknown);
        return false;
    }

    // The size is fixed at open; a file that changes afterwards is read only as far as read() is
    // asked.
    size = (juce::int64) status.st_size;
    return true;
}

juce::int64 InputFile::read (juce::int64 position, void* destination, size_t numBytes)
{
    auto* bytes = static_cast<char*> (destination);
    juce::int64 total = 0;

   #if JUCE_WINDOWS
    // On Windows the offset is set once, and each _read continues from there. Elsewhere pread
    // reads at position + total and never moves the offset.
    if (_lseeki64 (fd, position, SEEK_SET) != position)
        return -1;
   #endif

    while (numBytes > 0)
    {
        // Each call asks for at most 2^30 bytes, so the count fits the unsigned int that _read
        // takes.
        const auto chunk = juce::jmin (numBytes, (size_t) 1 << 30);

       #if JUCE_WINDOWS
        const auto got = (juce::int64) _read (fd, bytes, (unsigned int) chunk);
       #else
        const auto got = (juce::int64) pread (fd, bytes, chunk, (off_t) (position + total));
       #endif

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return -1;

        // 0 is the end of the file. Example: for a 100-byte file, read(90, d, 20) gets 10 bytes
        // and then 0, and returns 10.
        if (got == 0)
            break;

        bytes += got;
        total += got;
        numBytes -= (size_t) got;
    }

    return total;
}
