#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/**
    A fixed set of situations played through a Vantrel.vst3 bundle the way a host plays them,
    and everything the host saw in each: the description, the parameters, the processed audio
    and the saved state. Two builds of the plug-in that behave the same give the same records,
    so the records of one platform's build are the expectation for another's.
*/
namespace HostScenario
{
    /** One thing the host saw: exact bytes, or audio (float samples, channel after channel). */
    struct Record
    {
        juce::String name;
        bool isAudio = false;
        juce::MemoryBlock data;
    };

    /** Plays every situation through the bundle; problems the run itself can see (a bundle that
        does not load, a state that does not restore as saved) go to problems. */
    std::vector<Record> run (const juce::File& bundle, juce::StringArray& problems);

    /** The records as bytes, and back; read gives false for anything that is not such a file. */
    juce::MemoryBlock write (const std::vector<Record>& records);
    bool read (const juce::MemoryBlock& bytes, std::vector<Record>& records);

    /** Compares records with expected ones: the same names in the same order, bytes equal, and
        audio equal within tolerance per sample. Each difference is described in differences. */
    void compare (const std::vector<Record>& actual, const std::vector<Record>& expected,
                  float tolerance, juce::StringArray& differences);
}
