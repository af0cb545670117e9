#include "PluginProcessor.h"

#include <limits>

void QMVantrelReverseEffectAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Bounded by the block as well: a block with fewer channels than the layout must not be
    // written past its end.
    const auto lastChannel = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (auto channel = getTotalNumInputChannels(); channel < lastChannel; ++channel)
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

    // Converting a double beyond the float range is undefined; the engine copes with infinite
    // and NaN tempos (NaN passes through the limit unchanged).
    constexpr auto largestFloat = (double) std::numeric_limits<float>::max();
    const auto engineBpm = (float) juce::jlimit (-largestFloat, largestFloat, bpm);

    // The mix stays fixed for the whole block: the engine's copies change only between blocks.
    const auto mix = reverseEngine.mixPercent / 100.0f;

    // Never more channels than the layout, the block or the prepared wet storage provide.
    const auto numChannels = juce::jmin (block.getNumChannels(), getTotalNumOutputChannels(),
                                         wetBuffer.getNumChannels());
    const auto numSamples = block.getNumSamples();
    const auto capacity = wetBuffer.getNumSamples();

    if (numSamples == 0)
    {
        processChunk (block, numChannels, 0, 0, engineBpm, isPlaying, mix);
        return;
    }

    // Without prepared storage the block cannot be copied without allocating: it passes dry.
    if (capacity == 0)
        return;

    // Blocks longer than announced are cut to the prepared size; the engine's output does not
    // depend on how the stream is cut.
    for (int start = 0; start < numSamples; start += capacity)
        processChunk (block, numChannels, start, juce::jmin (capacity, numSamples - start),
                      engineBpm, isPlaying, mix);
}

void QMVantrelReverseEffectAudioProcessor::processChunk (juce::AudioBuffer<float>& block, int numChannels,
                                                         int start, int numSamples, float bpm,
                                                         bool isPlaying, float mix)
{
    // Refers to the prepared storage: building it allocates nothing.
    juce::AudioBuffer<float> wet (wetBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        wet.copyFrom (channel, 0, block, channel, start, numSamples);

    reverseEngine.process (wet, bpm, isPlaying);

    const auto dryGain = 1.0f - mix;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = block.getWritePointer (channel) + start;
        const auto* processed = wet.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            out[i] = dryGain * out[i] + mix * processed[i];
    }
}
