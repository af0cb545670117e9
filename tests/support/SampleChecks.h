#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

/** Checks on rendered audio that tests of every kind share. */
namespace SampleChecks
{
/** No NaN or infinity in any sample. */
inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
}
