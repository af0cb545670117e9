#pragma once

#include <juce_core/juce_core.h>

/** Where to find a built Vantrel.vst3 and the paths a host needs from it. */
namespace PluginLocation
{
    /** The environment variable that points every host program at another build of the bundle. */
    inline constexpr const char* bundleEnvironmentVariable = "VANTREL_VST3";

    /** The bundle named by VANTREL_VST3 when set, else the given default (a bundle folder, or any
        file inside one, such as the shared object a build system knows as the target file). */
    juce::File resolveBundle (const juce::String& defaultLocation);

    /** The .vst3 bundle folder that contains the given file, or the file itself when it is a
        bundle folder or a single-file plug-in. */
    juce::File bundleContaining (const juce::File& file);

    /** The path that juce::VST3PluginFormat expects on this platform: the bundle folder on Linux
        and macOS, the module inside the bundle on Windows. */
    juce::String pathForJuceHost (const juce::File& bundle);

    /** The binary inside the bundle that exports GetPluginFactory (Vantrel.so on Linux,
        Vantrel.vst3 under Contents/x86_64-win on Windows). A single-file plug-in is its own binary. */
    juce::File moduleBinary (const juce::File& bundle);
}
