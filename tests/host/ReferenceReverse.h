#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/**
    An independent model of the reversed-segment signal, written from its definition rather than
    from the engine: segments of L samples counted from sample 0; during segment k >= 1 the
    output at position p is the low-pass of gain(p) times the input at position L - 1 - p of
    segment k - 1; segment 0 feeds the filter silence. Single precision throughout.
*/
struct ReferenceReverse
{
    float sampleRate = 48000.0f;
    int segmentLength = 0;
    float cutoff = 20000.0f;

    static int syncedLength (float bpm, float beats, float sampleRate)
    {
        return (int) (((60.0f / bpm) * beats) * sampleRate);
    }

    static int freeLength (float milliseconds, float sampleRate)
    {
        return (int) ((milliseconds / 1000.0f) * sampleRate);
    }

    int fadeLength() const   { return (int) ((10.0f / 1000.0f) * sampleRate); }

    float gain (int p) const
    {
        const auto fade = fadeLength();
        const auto length = segmentLength;

        if (p < fade)
            return (float) p / (float) fade;

        if (p > length - fade)
            return 1.0f - (float) (p - (length - fade)) / (float) fade;

        return 1.0f;
    }

    juce::AudioBuffer<float> wet (const juce::AudioBuffer<float>& input) const
    {
        juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
        {
            juce::dsp::IIR::Filter<float> filter (juce::dsp::IIR::Coefficients<float>::makeLowPass ((double) sampleRate, cutoff, 1.2f));
            const auto* in = input.getReadPointer (channel);
            auto* out = output.getWritePointer (channel);

            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const auto segment = i / segmentLength;
                const auto p = i % segmentLength;
                const auto source = (segment - 1) * segmentLength + segmentLength - 1 - p;
                const auto s = segment == 0 ? 0.0f : gain (p) * in[source];
                out[i] = filter.processSample (s);
            }
        }

        return output;
    }
};
