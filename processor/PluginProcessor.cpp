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
    // Some hosts announce no block size (0, or a negative one) and then send blocks all the same.
    // Those are processed as if a common size had been announced: the storage is prepared here,
    // never on the audio thread, and longer blocks are processed in pieces of it.
    constexpr int unannouncedBlockSize = 512;
    const auto maximumBlockSize = samplesPerBlock > 0 ? samplesPerBlock : unannouncedBlockSize;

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
