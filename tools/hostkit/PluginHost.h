#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ManualPlayHead.h"

#include <memory>

/**
    Loads a VST3 bundle the way a DAW does, through juce::AudioPluginFormatManager and
    juce::VST3PluginFormat, and drives the hosted instance: audio in blocks under a play head,
    parameters by name and text, and the state a host stores in its projects.
*/
namespace PluginHost
{
    /** The descriptions juce::VST3PluginFormat finds in the bundle (one per audio module class). */
    juce::OwnedArray<juce::PluginDescription> describe (const juce::File& bundle);

    /** A new instance of the first plug-in in the bundle, or nullptr with the reason in error. */
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate,
                                                     int blockSize, juce::String& error);

    /** Sets the main input and output buses to the same channel set; false if refused. */
    bool setMainLayout (juce::AudioPluginInstance& instance, const juce::AudioChannelSet& set);

    /** The hosted parameter with this name, or nullptr. */
    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& instance, const juce::String& name);

    /** Sets a parameter from its text, as a host's text entry does. */
    void setParameterText (juce::AudioProcessorParameter& parameter, const juce::String& text);

    /** Processes input through the instance in blocks of blockSize (the last may be shorter),
        with the play head attached and advanced block by block, and returns the output. The
        instance must be prepared with at least blockSize and the input's channel count. */
    juce::AudioBuffer<float> render (juce::AudioProcessor& instance, ManualPlayHead& playHead,
                                     const juce::AudioBuffer<float>& input, int blockSize);

    /** The VST3 component state (IComponent) inside a hosted instance's saved state, which
        juce::VST3PluginInstance writes as XML with JUCE's base-64 text; empty if absent. */
    juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState);

    /** A hosted instance's saved state that carries the given component state, as a DAW that
        stores the VST3 component state in its project would hand it back. */
    juce::MemoryBlock hostStateWithComponentState (const juce::MemoryBlock& componentState);
}
