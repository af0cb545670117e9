#include "ReverseEngine.h"
#include "GuardedLowPass.h"
#include "LowPassRun.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    constexpr float filterQ = 1.2f;

    // The first float that no 32-bit signed integer reaches: truncation is defined only below it.
    constexpr float twoToThe31 = 2147483648.0f;

    // Truncation toward zero, for values that are known to be finite and within int range.
    int truncateToInt (float value) noexcept
    {
        return (int) value;
    }

    // The tempo in whole hundredths of a beat per minute; false when the tempo has no such key
    // (not a number, infinite, or too large for an int), in which case it is ignored.
    bool tempoKeyOf (float bpm, int& key) noexcept
    {
        const auto scaled = bpm * 100.0f;

        if (! (std::abs (scaled) < twoToThe31))
            return false;

        key = truncateToInt (scaled);
        return true;
    }

    /** Calls frame (p, gain) for positions begin to end - 1 of a segment with the fade gain of
        each. The fade-in test comes first: below F every position fades in, also past L - F in a
        segment shorter than two fades. Splitting the range keeps both tests out of the loops;
        an unscaled sample is multiplied by exactly 1, which changes no float. */
    template <typename Frame>
    void forEachFadedPosition (int begin, int end, int length, int fadeLength, Frame&& frame) noexcept
    {
        const auto fadeOutStart = length - fadeLength;
        const auto fadeInEnd = juce::jmin (end, fadeLength);
        const auto unscaledEnd = juce::jmin (end, juce::jmax (fadeLength, fadeOutStart + 1));
        auto p = begin;

        for (; p < fadeInEnd; ++p)
            frame (p, (float) p / (float) fadeLength);

        for (; p < unscaledEnd; ++p)
            frame (p, 1.0f);

        for (; p < end; ++p)
            frame (p, 1.0f - (float) (p - fadeOutStart) / (float) fadeLength);
    }

    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    int clampToInt (juce::uint32 value) noexcept
    {
        // One below INT_MAX: JUCE sizes a channel list of (1 + channels) pointers in int arithmetic.
        return (int) juce::jmin (value, (juce::uint32) INT_MAX - 1);
    }
}

ReverseEngine::ReverseEngine()
    : divisionNames { "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D", "1/16 T", "1/16", "1/16 D",
                      "1/8 T", "1/8", "1/8 D", "1/4 T", "1/4", "1/4 D", "1/2 T", "1/2", "1/2 D",
                      "1 BAR", "2 BARS" },
      divisionBeats { 1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f, 1.0f / 12.0f, 1.0f / 8.0f, 3.0f / 16.0f,
                      1.0f / 6.0f, 1.0f / 4.0f, 3.0f / 8.0f, 1.0f / 3.0f, 1.0f / 2.0f, 3.0f / 4.0f,
                      2.0f / 3.0f, 1.0f, 3.0f / 2.0f, 4.0f / 3.0f, 2.0f, 3.0f, 4.0f, 8.0f }
{
}

int ReverseEngine::segmentLimitFor (float rate)
{
    if (! (rate > 0.0f))
        return 0;

    const auto samples = juce::jmin (maximumSegmentSeconds * rate, (float) maximumSegmentSamples);
    return truncateToInt (samples);
}

void ReverseEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto newSampleRate = (float) spec.sampleRate;
    const auto newBlockSize = clampToInt (spec.maximumBlockSize);
    const auto newChannels = clampToInt (spec.numChannels);

    // Until a valid length is computed the segment is one block long (within the absolute bound).
    const auto initialLength = juce::jmin (newBlockSize, maximumSegmentSamples);
    const auto reserve = juce::jmax (segmentLimitFor (newSampleRate), initialLength);

    if (recordBuffer.getNumChannels() == newChannels && reservedSamples == reserve)
    {
        // Same shape of storage as before (a host preparing again): reuse it.
        clearWrittenSamples();
        recordBuffer.setSize (newChannels, initialLength, false, false, true);
        playbackBuffer.setSize (newChannels, initialLength, false, false, true);
    }
    else
    {
        // Both buffers are made before either replaces the current one: if storage cannot be had,
        // the exception leaves the engine exactly as it was, its two buffers of one shape.
        // Zeroed allocation (calloc) leaves untouched pages to the system until they are used.
        juce::AudioBuffer<float> newRecord, newPlayback;
        newRecord.setSize (newChannels, reserve, false, true, false);
        newPlayback.setSize (newChannels, reserve, false, true, false);
        newRecord.setSize (newChannels, initialLength, false, false, true);
        newPlayback.setSize (newChannels, initialLength, false, false, true);

        recordBuffer = std::move (newRecord);
        playbackBuffer = std::move (newPlayback);
        recordWrittenSamples = 0;
        playbackWrittenSamples = 0;
        reservedSamples = reserve;
    }

    sampleRate = newSampleRate;
    maximumBlockSize = newBlockSize;
    numChannels = newChannels;

    // Designing first gives the filters their second-order shape, so the reset that follows sizes
    // their state now rather than inside the first processSample on the audio thread.
    updateFilter();

    for (auto& filter : filters)
        filter.reset();
}

int ReverseEngine::usableSegmentLength() const noexcept
{
    // Never more than prepare reserved, even if sampleRate was changed without a prepare.
    const auto limit = juce::jmin (segmentLimitFor (sampleRate), reservedSamples);

    const auto usable = [limit] (float length)
    {
        return length >= 1.0f && length < twoToThe31 && truncateToInt (length) <= limit;
    };

    if (syncValue > 0.5f)
    {
        // An index outside the table gives no synced length at all, like a tempo of 0.
        if (! (timeDivisionIndex > -1.0f && timeDivisionIndex < (float) numDivisions))
            return 0;

        const auto beats = divisionBeats[(size_t) truncateToInt (timeDivisionIndex)];
        const auto synced = ((60.0f / currentBpm) * beats) * sampleRate;
        return usable (synced) ? truncateToInt (synced) : 0;
    }

    const auto free = (timeFreeMs / 1000.0f) * sampleRate;
    return usable (free) ? truncateToInt (free) : 0;
}

void ReverseEngine::updateSegmentLength()
{
    const auto length = usableSegmentLength();

    // Clearing before a resize: the written samples are found by the current channel layout.
    clearWrittenSamples();

    if (numChannels > 0 && length > 0 && length != recordBuffer.getNumSamples())
    {
        // Within the storage reserved by prepare (the length is below the bound): no allocation.
        const auto channels = recordBuffer.getNumChannels();
        recordBuffer.setSize (channels, length, false, false, true);
        playbackBuffer.setSize (channels, length, false, false, true);
    }

    position = 0;

    const auto fade = (fadeTimeMs / 1000.0f) * sampleRate;
    fadeLengthSamples = fade >= 0.0f && fade < twoToThe31 ? truncateToInt (fade) : 0;
}

void ReverseEngine::updateFilter()
{
    // The design is a function of these two values alone and costs more than a short block's
    // samples: it is made again only when one of them changed (compared bit for bit, so that a
    // NaN counts as unchanged).
    if (! (designIsCurrent && sameBits (designedRate, sampleRate) && sameBits (designedFrequency, filterFrequency)))
    {
        currentDesign = GuardedLowPass::design ((double) sampleRate, filterFrequency, filterQ);
        designedRate = sampleRate;
        designedFrequency = filterFrequency;
        designIsCurrent = true;
        assignedDesignKnown = false;
    }

    // Assigning the values into each filter's existing coefficient object keeps them identical to
    // Coefficients::makeLowPass without allocating a new object on the audio thread. A filter that
    // already holds exactly what the assignment would store is left alone: assigning again would
    // change nothing.
    for (auto& filter : filters)
    {
        auto& stored = filter.coefficients->coefficients;
        const auto holdsDesign = assignedDesignKnown && stored.size() == (int) assignedDesign.size()
                                  && std::memcmp (stored.begin(), assignedDesign.data(), sizeof (assignedDesign)) == 0;

        if (! holdsDesign)
        {
            *filter.coefficients = currentDesign;
            std::copy (stored.begin(), stored.end(), assignedDesign.begin());
            assignedDesignKnown = true;
        }
    }
}

void ReverseEngine::clearWrittenSamples() noexcept
{
    const auto clear = [] (juce::AudioBuffer<float>& buffer, int& writtenSamples)
    {
        if (writtenSamples > 0)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), writtenSamples);

        writtenSamples = 0;
    };

    clear (recordBuffer, recordWrittenSamples);
    clear (playbackBuffer, playbackWrittenSamples);
}

void ReverseEngine::swapBuffers() noexcept
{
    // Exchanging the storage plays the recorded segment without copying it. The new record buffer
    // still holds the old segment, but every position of every channel is written before the next
    // swap reads it, so it reads exactly as a cleared and refilled buffer would.
    std::swap (recordBuffer, playbackBuffer);
    std::swap (recordWrittenSamples, playbackWrittenSamples);
    position = 0;
}

void ReverseEngine::process (juce::AudioBuffer<float>& block, float bpm, bool isPlaying)
{
    updateFilter();

    if (! isPlaying)
    {
        updateSegmentLength();
        return;
    }

    const auto numSamples = block.getNumSamples();

    if (recordBuffer.getNumChannels() == 0 || recordBuffer.getNumSamples() == 0 || numSamples <= 0)
        return;

    const auto numBlockChannels = juce::jmin (block.getNumChannels(), recordBuffer.getNumChannels());
    auto* const* channels = block.getArrayOfWritePointers();

    if (position >= recordBuffer.getNumSamples())
        swapBuffers();

    // The tempo test can only fire at the first sample: afterwards currentBpm gives the same key.
    int newKey = 0, currentKey = 0;

    if (tempoKeyOf (bpm, newKey) && (! tempoKeyOf (currentBpm, currentKey) || newKey != currentKey))
    {
        currentBpm = bpm;
        updateSegmentLength();
    }

    for (int sample = 0; sample < numSamples;)
    {
        if (position >= recordBuffer.getNumSamples())
            swapBuffers();

        const auto run = juce::jmin (numSamples - sample, recordBuffer.getNumSamples() - position);
        processRun (channels, numBlockChannels, sample, run);
        sample += run;
    }
}

#if defined (__GNUC__)
 // The loops below are lambdas handed to a template, and the filter steps live in small objects:
 // called out of line, or with an object whose address leaves the function, the filter state would
 // go through memory on every sample. Flattening inlines all of it, so the state stays in registers.
 __attribute__ ((flatten))
#endif
void ReverseEngine::processRun (float* const* channels, int numBlockChannels, int startSample, int numSamples) noexcept
{
    const auto length = playbackBuffer.getNumSamples();
    const auto numBufferChannels = recordBuffer.getNumChannels();
    const auto blockOffset = startSample - position;

    auto* const* record = recordBuffer.getArrayOfWritePointers();
    auto* const* playback = playbackBuffer.getArrayOfReadPointers();

    const auto forEachPosition = [&] (auto&& frame)
    {
        forEachFadedPosition (position, position + numSamples, length, fadeLengthSamples, frame);
    };

    // Both filters run with their state in registers for the whole run and hand it back at its
    // end. A filter serves channels of one parity, so one that no channel uses is not touched.
    if (numBlockChannels == 2 && numBufferChannels == 2)
    {
        // Stereo, the processor's case: each filter serves one channel, written out for speed.
        LowPassRun left (filters[0]), right (filters[1]);

        forEachPosition ([&, b0 = channels[0], b1 = channels[1], r0 = record[0], r1 = record[1],
                          p0 = playback[0], p1 = playback[1]] (int p, float gain)
        {
            const auto i = blockOffset + p;
            r0[p] = b0[i];
            b0[i] = left.step (p0[length - 1 - p] * gain);
            r1[p] = b1[i];
            b1[i] = right.step (p1[length - 1 - p] * gain);
        });

        left.store (filters[0]);
        right.store (filters[1]);
    }
    else if (numBlockChannels == 0)
    {
        // No channel is filtered: a block without channels only records silence.
        for (int c = 0; c < numBufferChannels; ++c)
            juce::FloatVectorOperations::clear (record[c] + position, numSamples);
    }
    else if (numBlockChannels == 1)
    {
        LowPassRun only (filters[0]);

        forEachPosition ([&, b0 = channels[0], r0 = record[0], p0 = playback[0]] (int p, float gain)
        {
            const auto i = blockOffset + p;
            r0[p] = b0[i];
            b0[i] = only.step (p0[length - 1 - p] * gain);

            // Channels the block does not carry record silence, as a cleared buffer would hold.
            for (int c = 1; c < numBufferChannels; ++c)
                record[c][p] = 0.0f;
        });

        only.store (filters[0]);
    }
    else
    {
        LowPassRun even (filters[0]), odd (filters[1]);

        forEachPosition ([&] (int p, float gain)
        {
            const auto i = blockOffset + p;

            // Channels in order within a sample: with more than two, filters are shared.
            for (int c = 0; c < numBlockChannels; ++c)
            {
                record[c][p] = channels[c][i];
                const auto fed = playback[c][length - 1 - p] * gain;

                // Two calls rather than a reference to either filter, which would keep both in memory.
                channels[c][i] = (c & 1) == 0 ? even.step (fed) : odd.step (fed);
            }

            for (int c = numBlockChannels; c < numBufferChannels; ++c)
                record[c][p] = 0.0f;
        });

        even.store (filters[0]);
        odd.store (filters[1]);
    }

    position += numSamples;
    recordWrittenSamples = juce::jmax (recordWrittenSamples, position);
}
