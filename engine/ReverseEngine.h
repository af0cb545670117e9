#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <string>

/**
    Records the input segment by segment and, while it records the current segment, plays the
    previous one backwards with linear fades at both ends, through a second-order low-pass.

    The owner writes the five parameter copies directly and calls updateSegmentLength() after a
    change of the three time values. The engine takes no lock: no member may be written while
    another thread is inside process().
*/
class ReverseEngine
{
public:
    ReverseEngine();

    /** Stores the sample rate, block size and channel count, sizes and zeroes both buffers and
        resets the filters. The caller computes the segment length next (updateSegmentLength). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Recomputes the segment length from the current values and restarts the reverse cycle. */
    void updateSegmentLength();

    /** Recomputes both filters' coefficients from sampleRate and filterFrequency. */
    void updateFilter();

    /** Processes one block in place. While not playing the block is left unchanged. */
    void process (juce::AudioBuffer<float>& block, float bpm, bool isPlaying);

    float sampleRate = 44100.0f;
    int maximumBlockSize = 0;
    int numChannels = 0;
    float currentBpm = 81.0f;

    float timeFreeMs = 200.0f;
    float timeDivisionIndex = 13.0f;
    float syncValue = 1.0f;
    float filterFrequency = 20000.0f;
    float mixPercent = 100.0f;

    const float fadeTimeMs = 10.0f;

    static constexpr int numDivisions = 20;
    std::array<std::string, numDivisions> divisionNames;
    std::array<float, numDivisions> divisionBeats;

    juce::AudioBuffer<float> recordBuffer;
    juce::AudioBuffer<float> playbackBuffer;
    int position = 0;
    int fadeLengthSamples = 0;

    std::array<juce::dsp::IIR::Filter<float>, 2> filters;

private:
    JUCE_LEAK_DETECTOR (ReverseEngine)
};
