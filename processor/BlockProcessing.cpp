#include "PluginProcessor.h"

void QMVantrelReverseEffectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    processEffect (buffer);
}

void QMVantrelReverseEffectAudioProcessor::processEffect (juce::AudioBuffer<float>& block)
{
    juce::ScopedNoDenormals noDenormals;

    if (engineUpdatePending.exchange (false))
        updateEngineParameters();

    double bpm = 120.0;
    bool isPlaying = false;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (auto position = hostPlayHead->getPosition())
        {
            if (auto hostBpm = position->getBpm())
                bpm = *hostBpm;

            isPlaying = position->getIsPlaying();
        }
    }

    wetBuffer.makeCopyOf (block, true);
    reverseEngine.process (wetBuffer, (float) bpm, isPlaying);

    for (int channel = 0; channel < getTotalNumOutputChannels(); ++channel)
    {
        auto* dry = block.getWritePointer (channel);
        const auto* wet = wetBuffer.getReadPointer (channel);

        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto m = reverseEngine.mixPercent / 100.0f;
            dry[i] = (1.0f - m) * dry[i] + m * wet[i];
        }
    }
}
