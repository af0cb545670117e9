#include "processor/PluginProcessor.h"

juce::AudioProcessorEditor* QMVantrelReverseEffectAudioProcessor::createEditor()
{
    return nullptr;
}

bool QMVantrelReverseEffectAudioProcessor::hasEditor() const
{
    return false;
}
