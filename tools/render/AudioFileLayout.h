#pragma once

#include <juce_core/juce_core.h>

class InputFile;

/**
    Where a WAV or AIFF file keeps its samples and how they are stored, as its header says.
    The tool reads the header itself rather than through JUCE's readers: those read PCM only
    in whole bytes (a 20-bit sample in a 3-byte slot comes out as noise), refuse 64-bit float,
    stop at an empty chunk, and answer every fault with the same null reader, where the user
    needs to hear what is wrong with the file.
*/
struct AudioFileLayout
{
    enum class Coding { signedInteger, unsignedInteger, floatingPoint };

    Coding coding = Coding::signedInteger;
    bool bigEndian = false;
    int numChannels = 0;
    double sampleRate = 0.0;
    int bytesPerSample = 0;         ///< the slot a sample takes; fewer significant bits sit at its top
    int bytesPerFrame = 0;          ///< one sample of every channel (WAV's block alignment)
    juce::int64 dataStart = 0;      ///< where the first frame starts in the file
    juce::int64 numFrames = 0;      ///< all present in the file: a header that announces more is refused

    /** Reads the header of a WAV (RIFF or RF64), AIFF or AIFC file. False with the reason, worded
        to follow the file's name ("is damaged: ...", "holds no audio: ..."), for anything else,
        a damaged header, audio missing from the file, or a coding the tool cannot decode. */
    static bool read (InputFile& file, AudioFileLayout& layout, juce::String& reason);
};
