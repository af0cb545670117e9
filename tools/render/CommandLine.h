#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <vector>

/** The render tool's command line: its help text, its ranges and what the user asked for. */
namespace CommandLine
{
    // The slowest tempo is the plug-in's own: at 20 BPM "2 BARS" is its longest segment (24 s).
    // Together with the highest rate it bounds every length the tool computes.
    inline constexpr double minimumTempo = 20.0, maximumTempo = 999.0;
    inline constexpr double minimumSampleRate = 8000.0, maximumSampleRate = 384000.0;
    inline constexpr int maximumBlockSize = 1 << 16;

    extern const char* const usage;

    struct Options
    {
        juce::StringPairArray parameterTexts;   // flag -> text as typed
        double tempo = 120.0;
        double sampleRate = 0.0;
        int blockSize = 512;
        std::filesystem::path outDir;           // paths as typed; empty: the current folder
        std::filesystem::path picture;          // empty: beside the output
        bool writePicture = true;
        std::filesystem::path plugin;           // empty: $VANTREL_VST3, else this build's
        std::vector<std::filesystem::path> files;
    };

    /** Reads the arguments; false with the reason for the first one it refuses. */
    bool parse (int argc, char** argv, Options& options, juce::String& error);
}
