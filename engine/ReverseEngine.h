#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "GuardedLowPass.h"

#include <array>
#include <string>

/**
    Records the input segment by segment and, while it records the current segment, plays the
    previous one backwards with linear fades at both ends, through a second-order low-pass.

    The owner writes the five parameter copies directly and calls updateSegmentLength() after a
    change of the three time values. The engine takes no lock: no member may be written while
    another thread is inside process().

    Storage: prepare() reserves both buffers for the longest segment the engine accepts
    (maximumSegmentSeconds, at most maximumSegmentSamples per channel). Every later change of the
    segment length stays inside that reserve, so updateSegmentLength() and process() never allocate.
    A length beyond the bound is treated like any other unusable length: the segment keeps its
    previous length.
*/
class ReverseEngine
{
public:
    ReverseEngine();

    /** Stores the sample rate, block size and channel count, sizes and zeroes both buffers and
        resets the filters. The caller computes the segment length next (updateSegmentLength).
        If the storage cannot be had, std::bad_alloc leaves this call and the engine unchanged. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Recomputes the segment length from the current values and restarts the reverse cycle. */
    void updateSegmentLength();

    /** Gives both filters the coefficients designed from sampleRate and filterFrequency; a cutoff
        whose design would be unstable is moved to a stable one (see GuardedLowPass). The design is
        made again only when one of the two values changed since the last one. */
    void updateFilter();

    /** Processes one block in place. While not playing the block is left unchanged. Channels
        beyond the prepared channel count are left unchanged, and so is the whole block while the
        buffers are empty (before prepare, or after a prepare with no channels or no samples).
        A non-finite filter output is replaced by 0 and restarts that filter from a zero state,
        so a NaN or infinity in the input does not silence the wet signal for good. */
    void process (juce::AudioBuffer<float>& block, float bpm, bool isPlaying);

    /** Longest segment: "2 BARS" at 20 BPM, the slowest tempo with every division available. */
    static constexpr float maximumSegmentSeconds = 24.0f;

    /** Longest segment in samples whatever the sample rate: 24 seconds at 384 kHz. */
    static constexpr int maximumSegmentSamples = 9216000;

    /** Longest usable segment at a sample rate; 0 when the rate is not a positive number. */
    static int segmentLimitFor (float sampleRate);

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
    void clearWrittenSamples() noexcept;
    void swapBuffers() noexcept;
    int usableSegmentLength() const noexcept;
    void processRun (float* const* channels, int numBlockChannels, int startSample, int numSamples) noexcept;

    // Samples counted from the start of each buffer (in every channel) that may be non-zero: a
    // restart clears only these, so its cost does not grow with the segment length.
    int recordWrittenSamples = 0;
    int playbackWrittenSamples = 0;

    // Samples per channel of storage that prepare reserved for each buffer.
    int reservedSamples = 0;

    // The last design and the inputs it was made from; assignedDesign is what a filter's
    // coefficient object holds after that design was assigned to it (b0, b1, b2, a1, a2).
    GuardedLowPass::Coefficients currentDesign {};
    float designedRate = 0.0f;
    float designedFrequency = 0.0f;
    bool designIsCurrent = false;
    std::array<float, 5> assignedDesign {};
    bool assignedDesignKnown = false;

    JUCE_LEAK_DETECTOR (ReverseEngine)
};
