#include "PluginProcessor.h"

QMVantrelReverseEffectAudioProcessor::QMVantrelReverseEffectAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (auto* id : { &ParameterIds::timeFree, &ParameterIds::timeBpm, &ParameterIds::sync,
                      &ParameterIds::filter, &ParameterIds::mix })
        valueTreeState.addParameterListener (*id, this);
}

QMVantrelReverseEffectAudioProcessor::~QMVantrelReverseEffectAudioProcessor()
{
    for (auto* id : { &ParameterIds::timeFree, &ParameterIds::timeBpm, &ParameterIds::sync,
                      &ParameterIds::filter, &ParameterIds::mix })
        valueTreeState.removeParameterListener (*id, this);
}

void QMVantrelReverseEffectAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A negative block size would wrap to an enormous unsigned one.
    const auto maximumBlockSize = juce::jmax (0, samplesPerBlock);

    juce::dsp::ProcessSpec spec;
    spec.sampleRate = sampleRate;
    spec.maximumBlockSize = (juce::uint32) maximumBlockSize;
    spec.numChannels = (juce::uint32) getTotalNumOutputChannels();

    reverseEngine.prepare (spec);
    wetBuffer.setSize ((int) spec.numChannels, maximumBlockSize);

    // Cleared before the values are read: a change landing after the read sets it again and is
    // applied before the next block, so no change is lost.
    engineUpdatePending.store (false);
    updateEngineParameters();
}

void QMVantrelReverseEffectAudioProcessor::releaseResources()
{
}

void QMVantrelReverseEffectAudioProcessor::updateEngineParameters()
{
    reverseEngine.timeFreeMs = valueTreeState.getRawParameterValue (ParameterIds::timeFree)->load();
    reverseEngine.updateSegmentLength();
    reverseEngine.timeDivisionIndex = valueTreeState.getRawParameterValue (ParameterIds::timeBpm)->load();
    reverseEngine.updateSegmentLength();
    reverseEngine.syncValue = valueTreeState.getRawParameterValue (ParameterIds::sync)->load();
    reverseEngine.updateSegmentLength();
    reverseEngine.filterFrequency = valueTreeState.getRawParameterValue (ParameterIds::filter)->load();
    reverseEngine.mixPercent = valueTreeState.getRawParameterValue (ParameterIds::mix)->load();
}

void QMVantrelReverseEffectAudioProcessor::parameterChanged (const juce::String&, float)
{
    engineUpdatePending.store (true);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QMVantrelReverseEffectAudioProcessor();
}
