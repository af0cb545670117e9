#pragma once

#include "../support/SampleChecks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

/** Comparisons of rendered audio that the host tests share. */
namespace BufferChecks
{
using SampleChecks::allFinite;

/** Same size and the same bits in every sample. */
inline bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

/** No NaN or infinity in any sample. */

/** The largest difference between two signals over the channels and samples both have. */
inline float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float difference = 0.0f;

    for (int channel = 0; channel < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++channel)
        for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
            difference = juce::jmax (difference, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));

    return difference;
}

/** The dry/wet mix as the plug-in defines it: a straight line between the two, in percent. */
inline juce::AudioBuffer<float> mixed (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet, float mixPercent)
{
    const auto m = mixPercent / 100.0f;
    juce::AudioBuffer<float> result (dry.getNumChannels(), dry.getNumSamples());

    for (int channel = 0; channel < dry.getNumChannels(); ++channel)
        for (int i = 0; i < dry.getNumSamples(); ++i)
            result.setSample (channel, i, (1.0f - m) * dry.getSample (channel, i) + m * wet.getSample (channel, i));

    return result;
}
}
