#include "OutputFiles.h"

#include <filesystem>

namespace OutputFiles
{
namespace
{
    namespace fs = std::filesystem;

    fs::path pathOf (const juce::File& file)
    {
        return fs::u8path (file.getFullPathName().toStdString());
    }

    /** Absent or a regular file: the only things an output may replace. A symbolic link is not
        followed: replacing it would drop the link, writing through it would change another file. */
    bool isReplaceable (const juce::File& file, juce::String& error)
    {
        std::error_code ec;
        const auto status = fs::symlink_status (pathOf (file), ec);

        if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular)
            return true;

        error = file.getFullPathName() + (status.type() == fs::file_type::directory ? " is a folder"
                                        : status.type() == fs::file_type::symlink   ? " is a link"
                                                                                    : " is not a regular file")
              + ": the tool only replaces regular files";
        return false;
    }
}

bool areSame (const juce::File& a, const juce::File& b)
{
    std::error_code ec;

    if (fs::equivalent (pathOf (a), pathOf (b), ec))
        return true;

    std::error_code ecA, ecB;
    const auto placeA = fs::weakly_canonical (pathOf (a), ecA);
    const auto placeB = fs::weakly_canonical (pathOf (b), ecB);

    if (ecA || ecB)
        return a == b;

    return placeA == placeB;
}

bool check (const juce::File& input, const juce::Array<juce::File>& outputs, juce::String& error)
{
    for (int i = 0; i < outputs.size(); ++i)
    {
        if (input != juce::File() && areSame (outputs[i], input))
        {
            error = outputs[i].getFullPathName() + " is the input file: give another output path";
            return false;
        }

        for (int j = 0; j < i; ++j)
        {
            if (areSame (outputs[i], outputs[j]))
            {
                error = outputs[i].getFullPathName() + " is given for two outputs: the WAV and the picture need their own files";
                return false;
            }
        }

        if (! isReplaceable (outputs[i], error))
            return false;
    }

    return true;
}

Pending::~Pending()
{
    for (const auto& file : files)
        file.first.deleteFile();
}

juce::File Pending::add (const juce::File& destination, juce::String& error)
{
    const auto folder = destination.getParentDirectory();

    if (const auto made = folder.createDirectory(); made.failed())
    {
        error = "cannot make the folder " + folder.getFullPathName() + ": " + made.getErrorMessage();
        return {};
    }

    const auto temporary = folder.getNonexistentChildFile ("." + destination.getFileName() + ".partial", {}, false);

    if (! temporary.create().wasOk())
    {
        error = "cannot write in " + folder.getFullPathName();
        return {};
    }

    files.emplace_back (temporary, destination);
    return temporary;
}

bool Pending::commit (juce::String& error)
{
    while (! files.empty())
    {
        const auto [temporary, destination] = files.front();

        // Checked again here: what sits at the path may have changed while the audio was made.
        if (! isReplaceable (destination, error))
            return false;

        std::error_code ec;
        fs::rename (pathOf (temporary), pathOf (destination), ec);

        if (ec)
        {
            error = "cannot write " + destination.getFullPathName() + ": " + juce::String (ec.message());
            return false;
        }

        files.erase (files.begin());
    }

    return true;
}
}
