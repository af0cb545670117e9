#pragma once

#include "processor/PluginProcessor.h"
#include "../support/SampleChecks.h"

#include <cmath>
#include <optional>

namespace ProcessorTestSupport
{
    using SampleChecks::allFinite;

    /** A play head whose answers a test sets: no position at all, or a position with or
        without a tempo, playing or stopped. */
    struct TestPlayHead final : public juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            if (! hasPosition)
                return {};

            PositionInfo info;
            info.setIsPlaying (isPlaying);

            if (bpm.has_value())
                info.setBpm (*bpm);

            return info;
        }

        bool hasPosition = true;
        bool isPlaying = true;
        std::optional<double> bpm = 120.0;
    };

    /** Sets a parameter to a value in its own units, the way a host or the editor does. */
    inline void setParameter (QMVantrelReverseEffectAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    inline float rawValue (QMVantrelReverseEffectAudioProcessor& processor, const juce::String& id)
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    /** A deterministic test signal, different on every channel and at every sample. */
    inline void fillSignal (juce::AudioBuffer<float>& buffer, int offset = 0)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (0.01f * (float) (i + offset) * (float) (channel + 1))
                                                + 0.001f * (float) channel);
    }


    inline void processBlock (QMVantrelReverseEffectAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
}
