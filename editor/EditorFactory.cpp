/*
 * Gives the processor its editor, built on the processor and its parameter tree.
 */
#include "editor/PluginEditor.h"

juce::AudioProcessorEditor* QMVantrelReverseEffectAudioProcessor::createEditor()
{
    // The caller takes ownership of the returned editor and deletes it.
    return new QMVantrelReverseEffectAudioProcessorEditor (*this, valueTreeState);
}

bool QMVantrelReverseEffectAudioProcessor::hasEditor() const
{
    return true;
}
