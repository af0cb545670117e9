/*
 * Hosts a bundle through JUCE's VST3 format. describe finds its classes and load instantiates the
 * first; the instance is then given a bus layout and parameter values by text, and render runs it
 * block by block under a ManualPlayHead. componentStateOf and hostStateWithComponentState move
 * between a host's saved state and the bare VST3 component state. The XML written by
 * hostStateWithComponentState carries only the IComponent child, which is the one componentStateOf
 * reads back.
 */
#include "PluginHost.h"
#include "PluginLocation.h"

namespace PluginHost
{
juce::OwnedArray<juce::PluginDescription> describe (const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    juce::VST3PluginFormat format;
    // findAllTypesForFile needs the platform's own path form from pathForJuceHost; a bundle it
    // cannot read leaves the array empty.
    format.findAllTypesForFile (descriptions, PluginLocation::pathForJuceHost (bundle));
    return descriptions;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate,
                                                 int blockSize, juce::String& error)
{
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VST3PluginFormat());

    const auto descriptions = describe (bundle);

    if (descriptions.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    // Only the first description is instantiated; on failure createPluginInstance gives nullptr
    // and fills error itself.
    return formats.createPluginInstance (*descriptions.getFirst(), sampleRate, blockSize, error);
}

bool setMainLayout (juce::AudioPluginInstance& instance, const juce::AudioChannelSet& set)
{
    auto layout = instance.getBusesLayout();

    // Without a main input and a main output bus the same set cannot go on both, so the instance
    // is never asked.
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    layout.inputBuses.getReference (0) = set;
    layout.outputBuses.getReference (0) = set;
    // The instance decides whether it accepts the layout, and its answer is passed on as is.
    return instance.setBusesLayout (layout);
}

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& instance, const juce::String& name)
{
    // Compares full names of up to 1024 characters; with duplicate names the earliest parameter
    // wins.
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}

void setParameterText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    // The gesture brackets the change as a host's edit would; the text is turned into a normalised
    // value by the parameter's own parsing.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.getValueForText (text));
    parameter.endChangeGesture();
}

juce::AudioBuffer<float> render (juce::AudioProcessor& instance, ManualPlayHead& playHead,
                                 const juce::AudioBuffer<float>& input, int blockSize)
{
    // Wide enough for the input and for both sides of the plug-in; channels beyond the input start
    // silent, e.g. mono input into a stereo-in, stereo-out plug-in gives 2 channels, the second
    // zeroed.
    const auto numChannels = juce::jmax (input.getNumChannels(),
                                         instance.getTotalNumInputChannels(),
                                         instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (numChannels, input.getNumSamples());
    output.clear();

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        output.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    instance.setPlayHead (&playHead);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, input.getNumSamples() - start);
        // The block refers to output's own channel memory from start, so processing happens in
        // place and no copying back is needed.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), numChannels, start, length);
        instance.processBlock (block, midi);
        // Cleared after each block so events the plug-in leaves in the buffer are not fed into the
        // next block.
        midi.clear();
        // Advanced after processing, so each block sees the time at its first sample; e.g. 1000
        // samples in blocks of 256 gives blocks of 256, 256, 256 and 232, and the time ends 1000
        // later.
        playHead.advance (length);
    }

    // Detached so the instance keeps no pointer to the caller's play head once rendering is done.
    instance.setPlayHead (nullptr);
    // Trimmed to the plug-in's output channels, keeping the processed samples and dropping any
    // extra input-only channels.
    output.setSize (instance.getTotalNumOutputChannels(), input.getNumSamples(), true);
    return output;
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock componentState;

    // Bytes that are not JUCE's binary XML, or XML without an IComponent child, both give an empty
    // block.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            componentState.fromBase64Encoding (component->getAllSubText());

    return componentState;
}

juce::MemoryBlock hostStateWithComponentState (const juce::MemoryBlock& componentState)
{
    // Only the component part is stored; no controller state goes with it.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}
}
