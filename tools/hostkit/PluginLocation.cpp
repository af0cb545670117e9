/*
 * Turns a path or the environment setting into a .vst3 bundle folder, and a bundle folder into the
 * module binary at Contents/platform folder/bundle name plus extension, per the VST3 bundle layout
 * for the platform being built.
 */
#include "PluginLocation.h"

namespace PluginLocation
{
namespace
{
    juce::String platformFolder()
    {
       #if JUCE_WINDOWS
        return "x86_64-win";
       #elif JUCE_MAC
        return "MacOS";
       #else
        return "x86_64-linux";
       #endif
    }

    juce::String binaryExtension()
    {
       #if JUCE_WINDOWS
        return ".vst3";
       #elif JUCE_MAC
        // The macOS binary has no extension, e.g. Vantrel.vst3/Contents/MacOS/Vantrel.
        return {};
       #else
        return ".so";
       #endif
    }
}

juce::File resolveBundle (const juce::String& defaultLocation)
{
    const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable (bundleEnvironmentVariable, {});
    // An empty variable counts as unset.
    const auto location = fromEnvironment.isNotEmpty() ? fromEnvironment : defaultLocation;
    // Relative locations resolve against the current working directory before being walked up to
    // their bundle.
    return bundleContaining (juce::File::getCurrentWorkingDirectory().getChildFile (location));
}

juce::File bundleContaining (const juce::File& file)
{
    // Stops at the filesystem root, where a folder is its own parent; the nearest folder with the
    // .vst3 extension, the file itself included, wins.
    for (auto candidate = file; candidate != candidate.getParentDirectory(); candidate = candidate.getParentDirectory())
        if (candidate.isDirectory() && candidate.hasFileExtension (".vst3"))
            return candidate;

    return file;
}

juce::String pathForJuceHost (const juce::File& bundle)
{
   #if JUCE_WINDOWS
    return moduleBinary (bundle).getFullPathName();
   #else
    return bundle.getFullPathName();
   #endif
}

juce::File moduleBinary (const juce::File& bundle)
{
    // A single-file plug-in, or a path that does not exist, comes back unchanged.
    if (! bundle.isDirectory())
        return bundle;

    return bundle.getChildFile ("Contents")
                 .getChildFile (platformFolder())
                 .getChildFile (bundle.getFileNameWithoutExtension() + binaryExtension());
}
}
