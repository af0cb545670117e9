/*
 * Carries a run's outputs from temporary files to their destinations. prepare() makes the missing
 * folders and a new temporary file for each destination, registering each with SignalCleanup.
 * createStream() gives a stream onto one temporary file. commit() closes and flushes the files,
 * checks the destinations again, and moves each into place while signals are deferred, undoing
 * those already placed if any step fails. The destructor closes what is still open and, unless the
 * commit succeeded, removes the temporary files and made folders, innermost first. Calls go
 * prepare, createStream, commit.
 */
#include "PendingOutputs.h"

#include "CheckedFileStream.h"
#include "FileSystem.h"
#include "OutputFiles.h"
#include "SignalCleanup.h"
#include "UserPaths.h"

namespace
{
    namespace fs = std::filesystem;

    fs::path folderOf (const fs::path& file)
    {
        return file.parent_path().empty() ? fs::path (".") : file.parent_path();
    }

    juce::String failed (const char* what, const fs::path& path, const std::error_code& error)
    {
        return juce::String (what) + " " + UserPaths::describe (path) + ": " + FileSystem::describe (error);
    }
}

PendingOutputs::~PendingOutputs()
{
    for (auto& output : outputs)
    {
        FileSystem::closeQuietly (output.fd);

        // After a successful commit, a temporary name is either empty, gone, or holds a replaced
        // file that commit() itself removes, so nothing is removed here.
        if (! committed && ! output.temporary.empty())
            FileSystem::removeFile (output.temporary);

        SignalCleanup::forget (output.temporaryTicket);
        SignalCleanup::forget (output.replacedTicket);
    }

    // Folders are walked in reverse so inner ones go before outer ones; removeFolder only takes a
    // folder that is empty.
    for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder)
    {
        if (! committed)
            FileSystem::removeFolder (folder->first);

        SignalCleanup::forget (folder->second);
    }
}

// Example: "a/b/c" makes or finds "a", then "a/b", then "a/b/c". Only the levels made here are
// recorded. An empty folder path makes nothing.
bool PendingOutputs::makeFolders (const Path& folder, juce::String& error)
{
    Path prefix;

    // One level at a time, each as the system reads it, so that a failed run knows what it made.
    for (const auto& part : folder)
    {
        prefix /= part;
        auto made = false;
        std::error_code ec;

        if (! FileSystem::makeFolder (prefix, made, ec))
        {
            error = failed ("cannot make the folder", prefix, ec);
            return false;
        }

        if (made)
            madeFolders.emplace_back (prefix, SignalCleanup::removeOnSignal (prefix, true));
    }

    return true;
}

bool PendingOutputs::prepare (const std::vector<Path>& destinations, juce::String& error)
{
    // Streams hold on to their entry's error, so the entries must not move once made.
    outputs.reserve (destinations.size());

    for (const auto& destination : destinations)
    {
        if (! makeFolders (destination.parent_path(), error))
            return false;

        Output output;
        output.destination = destination;
        std::error_code ec;

        // A replaced file's permissions are given at the end; until then the new one is private.
        const auto replacesFile = FileSystem::typeAt (destination) == fs::file_type::regular;

        // At most 100 random names are tried. Only a name that is already taken leads to another
        // try; any other error ends the loop at once.
        for (int attempt = 0; attempt < 100 && output.fd < 0; ++attempt)
        {
            ec.clear();
            output.temporary = FileSystem::temporaryNameIn (destination.parent_path());
            output.fd = FileSystem::createNew (output.temporary, replacesFile, ec);

            if (ec && ec != std::errc::file_exists)
                break;
        }

        if (output.fd < 0)
        {
            error = failed ("cannot write in", folderOf (destination), ec);
            return false;
        }

        // The temporary file is registered only once it exists, so a signal removes only files
        // this run made.
        output.temporaryTicket = SignalCleanup::removeOnSignal (output.temporary, false);
        outputs.push_back (std::move (output));
    }

    return true;
}

std::unique_ptr<juce::OutputStream> PendingOutputs::createStream (size_t index)
{
    auto& output = outputs[index];
    return std::make_unique<CheckedFileStream> (output.fd, output.writeError);
}

// There are three ways to place an output. With no regular file at the destination, it is renamed
// onto a free name, so anything that appears there meanwhile is not overwritten. Otherwise the two
// files are swapped. Where a swap is unsupported, the old file is moved aside first, and it is put
// back if the second rename fails. Any other swap failure leaves the output unplaced.
bool PendingOutputs::place (Output& output, juce::String& error)
{
    std::error_code ec;
    juce::String undone;

    if (FileSystem::typeAt (output.destination) != fs::file_type::regular)
    {
        output.placed = FileSystem::moveToFreeName (output.temporary, output.destination, ec);
    }
    else if (FileSystem::exchange (output.temporary, output.destination, ec))
    {
        // The old file now has the temporary name, from where it is removed once all are in place.
        output.replaced = output.temporary;
        output.placed = output.exchanged = true;
    }
    else if (ec == std::errc::operation_not_supported)
    {
        // Where files cannot be swapped in one step, the old one is moved aside under a new name first.
        ec.clear();
        const auto aside = FileSystem::temporaryNameIn (output.destination.parent_path());

        if (FileSystem::moveToFreeName (output.destination, aside, ec))
        {
            output.replaced = aside;
            output.replacedTicket = SignalCleanup::removeOnSignal (aside, false);
            output.placed = FileSystem::moveToFreeName (output.temporary, output.destination, ec);

            if (! output.placed)
                undo (output, undone);
        }
    }

    // undone holds the note from undo() if the old file could not be put back.
    if (! output.placed)
        error = failed ("cannot write", output.destination, ec) + undone;

    return output.placed;
}

void PendingOutputs::undo (Output& output, juce::String& error)
{
    const auto oldFile = output.replaced;
    std::error_code ec;
    auto restored = true;

    // undo() has three cases: a swap is swapped back, a file moved aside is moved back over the
    // destination, and a new file with nothing replaced is just removed.
    if (output.exchanged)
        restored = FileSystem::exchange (output.temporary, output.destination, ec);
    else if (! oldFile.empty())
        restored = FileSystem::moveOver (oldFile, output.destination, ec);
    else
        FileSystem::removeFile (output.destination);

    output.replaced.clear();
    output.placed = false;

    if (restored)
    {
        SignalCleanup::forget (output.replacedTicket);
        output.exchanged = false;
        return;
    }

    // The old file must survive whatever comes next: nothing may remove it as a temporary file.
    SignalCleanup::forget (output.temporaryTicket);
    SignalCleanup::forget (output.replacedTicket);
    output.temporary.clear();
    error << "; the file it replaced could not be put back and is at " << UserPaths::describe (oldFile);
}

bool PendingOutputs::commit (juce::String& error)
{
    for (auto& output : outputs)
    {
        // fd is taken out of the entry, so the destructor never closes it a second time.
        const auto fd = std::exchange (output.fd, -1);
        std::error_code ec;

        if (output.writeError)
        {
            FileSystem::closeQuietly (fd);
            ec = output.writeError;
        }

        // finish() closes fd whether it succeeds or fails.
        if (ec || ! FileSystem::finish (fd, output.destination, ec))
        {
            error = failed ("cannot write", output.destination, ec);
            return false;
        }
    }

    // What is at each destination may have changed while the audio was made.
    for (const auto& output : outputs)
    {
        if (! OutputFiles::isReplaceable (output.destination, error))
            return false;

        if (const auto reason = FileSystem::whyNotReplaceable (output.destination); reason.isNotEmpty())
        {
            error = "cannot replace " + UserPaths::describe (output.destination) + ": " + reason;
            return false;
        }
    }

    {
        // Signals are held while the files are placed. If one arrives, it is treated as a failure,
        // so everything is undone before it is handled.
        SignalCleanup::Deferral deferral;

        for (auto& output : outputs)
        {
            if (place (output, error) && ! deferral.signalWaiting())
                continue;

            // Outputs are undone in reverse, including the current one if its placing succeeded.
            for (auto done = outputs.rbegin(); done != outputs.rend(); ++done)
                if (done->placed)
                    undo (*done, error);

            return false;
        }

        // committed is set before the deferral ends, so a signal handled then does not remove
        // anything now in place.
        committed = true;
    }

    // Old files are deleted only once every output is in place; until then undo() needs them.
    for (auto& output : outputs)
        if (! output.replaced.empty())
            FileSystem::removeFile (output.replaced);

    return true;
}
