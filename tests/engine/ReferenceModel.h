#pragma once

#include "EngineTestSupport.h"

/**
    The wet signal written from its description rather than from the engine's steps: after a
    restart at sample 0, during segment k >= 1 at position p the low-pass of channel c is fed the
    fade gain at p times input sample L - 1 - p of segment k - 1; during segment 0 it is fed
    silence. Its filters are separate JUCE filters with coefficients from
    Coefficients::makeLowPass, channel c through filter c & 1, channels in order within a sample.
*/
namespace ReferenceModel
{
    inline float fadeGain (int p, int length, int fadeLength)
    {
        if (p < fadeLength)
            return (float) p / (float) fadeLength;

        if (p > length - fadeLength)
            return 1.0f - (float) (p - (length - fadeLength)) / (float) fadeLength;

        return 1.0f;
    }

    inline EngineTestSupport::Signal wet (const EngineTestSupport::Signal& input, int length, int fadeLength,
                                          double sampleRate, float cutoff)
    {
        using Filter = juce::dsp::IIR::Filter<float>;
        Filter filters[2] { Filter (juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, cutoff, 1.2f)),
                            Filter (juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, cutoff, 1.2f)) };

        auto output = input;
        const auto total = (int) input[0].size();

        for (int t = 0; t < total; ++t)
        {
            const auto segment = t / length;
            const auto p = t % length;

            for (size_t c = 0; c < input.size(); ++c)
            {
                const auto fed = segment == 0 ? 0.0f
                                              : input[c][(size_t) ((segment - 1) * length + length - 1 - p)]
                                                    * fadeGain (p, length, fadeLength);
                output[c][(size_t) t] = filters[c & 1].processSample (fed);
            }
        }

        return output;
    }
}
