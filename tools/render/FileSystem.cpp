/*
 * Wraps the platform's file calls for the render tool. It opens descriptors that refuse a final
 * link and are not handed to child processes, writes completely, seeks, and finishes a file
 * durably while keeping the permissions of the file it will replace. Its renames either refuse an
 * existing name, replace one, or swap two entries. Failures come back as std::error_code built
 * from errno, and describe and notRegularFile turn errors and file types into message words.
 * Helpers for folders, removal and a random hidden temporary name support writing a file beside
 * its target before moving it into place.
 */
#include "FileSystem.h"

#include <cerrno>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

#if JUCE_WINDOWS
 #include <direct.h>
 #include <io.h>
 #include <wchar.h>
#else
 #include <cstdio>
 #include <unistd.h>
#endif

namespace FileSystem
{
namespace
{
    namespace fs = std::filesystem;

    std::error_code lastError()
    {
        // Must run straight after the failing call, before anything else can change errno.
        return { errno, std::generic_category() };
    }

   #if JUCE_WINDOWS
    int openFile (const Path& path, int flags, int mode)  { return _wopen (path.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode); }
    int closeFile (int fd)                                { return _close (fd); }
    int removeEntry (const Path& path)                    { return _wunlink (path.c_str()); }
    int removeEmptyFolder (const Path& path)              { return _wrmdir (path.c_str()); }
   #else
    // O_NOFOLLOW makes the open fail when the last path component is a link.
    int openFile (const Path& path, int flags, int mode)  { return open (path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, (mode_t) mode); }
    int closeFile (int fd)                                { return close (fd); }
    int removeEntry (const Path& path)                    { return unlink (path.c_str()); }
    int removeEmptyFolder (const Path& path)              { return rmdir (path.c_str()); }
   #endif
}

fs::file_type typeAt (const Path& path)
{
    std::error_code ec;
    // symlink_status reports a link itself rather than its target; on failure the type is
    // not_found or none, and the error is dropped.
    return fs::symlink_status (path, ec).type();
}

juce::String notRegularFile (fs::file_type type)
{
    const auto kind = [type]() -> juce::String
    {
        switch (type)
        {
            case fs::file_type::directory:  return "a folder";
            case fs::file_type::symlink:    return "a link";
            case fs::file_type::fifo:       return "a FIFO (named pipe)";
            case fs::file_type::character:  return "a character device";
            case fs::file_type::block:      return "a block device";
            case fs::file_type::socket:     return "a socket";
            case fs::file_type::regular:
            case fs::file_type::not_found:
            case fs::file_type::none:
            case fs::file_type::unknown:
            default:                        return {};
        }
    }();

    // Types without a word, regular included, get the plain phrase; a folder gives "is a folder,
    // not a regular file".
    return kind.isEmpty() ? "is not a regular file" : "is " + kind + ", not a regular file";
}

juce::String describe (const std::error_code& error)
{
    return juce::String (error.message());
}

// 0600 keeps a private file to its owner; 0666 is narrowed by the process umask.
int createNew (const Path& path, bool isPrivate, std::error_code& error)
{
    // O_EXCL with O_CREAT refuses any existing name, a link included, so nothing is written through one.
    const auto fd = openFile (path, O_WRONLY | O_CREAT | O_EXCL, isPrivate ? 0600 : 0666);

    // A failed open returns a negative descriptor, which closeQuietly skips.
    if (fd < 0)
        error = lastError();

    return fd;
}

bool writeAll (int fileDescriptor, const void* data, size_t numBytes, std::error_code& error)
{
    auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0)
    {
        // At most 1 GiB per call, which fits the unsigned int _write takes.
        const auto chunk = juce::jmin (numBytes, (size_t) 1 << 30);

       #if JUCE_WINDOWS
        const auto written = (juce::int64) _write (fileDescriptor, bytes, (unsigned int) chunk);
       #else
        const auto written = (juce::int64) ::write (fileDescriptor, bytes, chunk);
       #endif

        // An interrupted call is retried with the same bytes.
        if (written < 0 && errno == EINTR)
            continue;

        // A write of zero bytes made no progress; it is reported as a full disk rather than
        // looping forever.
        if (written <= 0)
        {
            error = written < 0 ? lastError() : std::make_error_code (std::errc::no_space_on_device);
            return false;
        }

        // A short write moves past what was written and tries again with the rest.
        bytes += written;
        numBytes -= (size_t) written;
    }

    return true;
}

bool seekTo (int fileDescriptor, juce::int64 position, std::error_code& error)
{
   #if JUCE_WINDOWS
    const auto result = (juce::int64) _lseeki64 (fileDescriptor, position, SEEK_SET);
   #else
    const auto result = (juce::int64) lseek (fileDescriptor, (off_t) position, SEEK_SET);
   #endif

    // Anything but the requested position counts as failure, errno included.
    if (result == position)
        return true;

    error = lastError();
    return false;
}

bool finish (int fileDescriptor, const Path& willReplace, std::error_code& error)
{
    auto ok = true;

   #if JUCE_WINDOWS
    juce::ignoreUnused (willReplace);
    ok = _commit (fileDescriptor) == 0;
   #else
    // Replacing by rename would otherwise give the file the default permissions: keep the old ones.
    struct stat old {};

    if (lstat (willReplace.c_str(), &old) == 0 && S_ISREG (old.st_mode))
        ok = fchmod (fileDescriptor, old.st_mode & 0777) == 0;

    // fsync runs only if the permission change worked, so the kept errno belongs to the first
    // failing call.
    ok = ok && fsync (fileDescriptor) == 0;
   #endif

    if (! ok)
        error = lastError();

    // The descriptor is closed in every case, but a close error is reported only when nothing
    // failed before, so the first error wins.
    if (closeFile (fileDescriptor) != 0 && ok)
    {
        error = lastError();
        ok = false;
    }

    return ok;
}

void closeQuietly (int fileDescriptor)
{
    if (fileDescriptor >= 0)
        closeFile (fileDescriptor);
}

bool makeFolder (const Path& path, bool& made, std::error_code& error)
{
    // made is true only when this call created the folder; an existing folder leaves it false with
    // no error.
    made = fs::create_directory (path, error);
    return ! error;
}

void removeFolder (const Path& path)
{
    // Removes only an empty folder; any error is ignored.
    removeEmptyFolder (path);
}

void removeFile (const Path& path)
{
    // Any error is ignored.
    removeEntry (path);
}

bool moveToFreeName (const Path& from, const Path& to, std::error_code& error)
{
   #if JUCE_WINDOWS
    // Windows' own rename never replaces an existing file.
    const auto result = _wrename (from.c_str(), to.c_str());
   #elif JUCE_LINUX
    // RENAME_NOREPLACE refuses an existing target within the rename itself, so no file created
    // meanwhile can be replaced.
    auto result = renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);

    // A file system without the flag: the name was free when checked, which is the best left.
    if (result != 0 && errno == EINVAL && typeAt (to) == fs::file_type::not_found)
        result = rename (from.c_str(), to.c_str());
   #else
    // Here the check and the rename are two steps, so a file created between them can still be
    // replaced.
    if (typeAt (to) != fs::file_type::not_found)
    {
        error = std::make_error_code (std::errc::file_exists);
        return false;
    }

    const auto result = rename (from.c_str(), to.c_str());
   #endif

    if (result == 0)
        return true;

    error = lastError();
    return false;
}

bool moveOver (const Path& from, const Path& to, std::error_code& error)
{
    // Replaces any existing target in one rename.
    fs::rename (from, to, error);
    return ! error;
}

bool exchange (const Path& a, const Path& b, std::error_code& error)
{
   #if JUCE_LINUX
    // RENAME_EXCHANGE swaps both names in one step, so each path names one of the two files at
    // every moment.
    if (renameat2 (AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
        return true;

    // EINVAL and ENOSYS mean the kernel or file system lacks the call; both become
    // operation_not_supported so the caller can tell that from a real failure.
    error = (errno == EINVAL || errno == ENOSYS) ? std::make_error_code (std::errc::operation_not_supported) : lastError();
   #else
    juce::ignoreUnused (a, b);
    error = std::make_error_code (std::errc::operation_not_supported);
   #endif

    return false;
}

juce::String whyNotReplaceable (const Path& path)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (path);
   #else
    struct stat file {}, folder {};

    // Only an existing regular file is examined; anything else gets no reason.
    if (lstat (path.c_str(), &file) != 0 || ! S_ISREG (file.st_mode))
        return {};

   #if JUCE_LINUX && defined (STATX_ATTR_IMMUTABLE)
    struct statx attributes {};

    if (statx (AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &attributes) == 0)
    {
        if ((attributes.stx_attributes & STATX_ATTR_IMMUTABLE) != 0)
            return "it is immutable (chattr +i)";

        if ((attributes.stx_attributes & STATX_ATTR_APPEND) != 0)
            return "it is append-only (chattr +a)";
    }
   #endif

    // In a sticky folder only the file's owner, the folder's owner or root may rename over a file.
    const auto parent = path.parent_path().empty() ? Path (".") : path.parent_path();
    const auto user = geteuid();

    // Root (user 0) is exempt from the sticky rule, and so are the file's and the folder's owners.
    if (stat (parent.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0
        && user != 0 && file.st_uid != user && folder.st_uid != user)
        return "it belongs to another user, in a folder where only the owner may replace a file (sticky bit)";
   #endif

    return {};
}

Path temporaryNameIn (const Path& folder)
{
    // One generator for the whole process, seeded on the first call from random_device mixed with
    // the clock.
    static std::mt19937_64 generator { std::random_device{}() ^ (std::uint64_t) juce::Time::getHighResolutionTicks() };
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    std::string name = ".vantrel-";

    // Twelve characters drawn from 62 letters and digits; the leading dot hides the file from
    // plain listings on Unix-like systems.
    for (int i = 0; i < 12; ++i)
        name += letters[generator() % (sizeof (letters) - 1)];

    // The name is only likely to be free; createNew's O_EXCL refuses it if taken.
    return folder / (name + ".tmp");
}
}
