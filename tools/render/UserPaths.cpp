/*
 * Turns arguments into paths, derives output and picture names from them, and converts paths to
 * UTF-8 text for messages and JUCE, falling back to the path as given whenever a filesystem query
 * fails.
 */
#include "UserPaths.h"

namespace UserPaths
{
namespace fs = std::filesystem;

Path fromArgument (const juce::String& text)
{
    return fs::u8path (text.toStdString());
}

juce::String describe (const Path& path)
{
    std::error_code ec;
    auto absolute = path.is_absolute() ? path : fs::current_path (ec) / path;

    // Only the separators change, and only where the system has two (Windows).
    absolute.make_preferred();
    return juce::String (juce::CharPointer_UTF8 ((ec ? path : absolute).u8string().c_str()));
}

bool namesFolder (const Path& path)
{
    return ! path.has_filename();
}

Path defaultOutput (const Path& input)
{
    // For "song.flac" this gives "song-vantrel.wav"; stem drops only the last extension, so
    // "a.b.wav" gives "a.b-vantrel.wav".
    return input.parent_path() / fs::u8path (input.stem().u8string() + "-vantrel.wav");
}

Path pictureBeside (const Path& output)
{
    return Path (output).replace_extension (".png");
}

juce::File forJuce (const Path& path)
{
    std::error_code ec;
    const auto resolved = fs::weakly_canonical (path, ec);
    return juce::File (describe (ec ? path : resolved));
}
}
