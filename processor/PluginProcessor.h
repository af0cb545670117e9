#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/ReverseEngine.h"
#include "processor/ParameterIds.h"

#include <atomic>

/**
    The plug-in's processor: owns the parameter tree and the reverse engine, feeds every
    parameter change into the engine and mixes the engine's reversed signal with the input.
*/
class QMVantrelReverseEffectAudioProcessor : public juce::AudioProcessor,
                                             private juce::AudioProcessorValueTreeState::Listener
{
public:
    QMVantrelReverseEffectAudioProcessor();
    ~QMVantrelReverseEffectAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The parameter tree: the five parameters, reached by their ParameterIds. */
    juce::AudioProcessorValueTreeState valueTreeState;

    /** The reverse engine; its parameter copies are written only while no block is processed. */
    ReverseEngine reverseEngine;

private:
    /** Any change of any parameter: the next block restarts the engine with all five values. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Copies the five current parameter values into the engine and restarts its cycle.
        Runs in prepareToPlay or on the audio thread before a block, never during one. */
    void updateEngineParameters();

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void processEffect (juce::AudioBuffer<float>& block);

    /** Runs the engine over samples [start, start + numSamples) of the first numChannels
        channels and mixes its output into the block. numSamples fits the wet buffer. */
    void processChunk (juce::AudioBuffer<float>& block, int numChannels, int start, int numSamples,
                       float bpm, bool isPlaying, float mix);

    // Set by parameterChanged on any thread, taken by the audio thread at the start of a block:
    // the engine changes only between blocks, and several changes make one restart.
    std::atomic<bool> engineUpdatePending { false };

    // Storage for the wet copy, sized in prepareToPlay to the output channels and the announced
    // block size (or a common size when none is announced), so that processing never allocates;
    // longer blocks are processed in pieces.
    juce::AudioBuffer<float> wetBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMVantrelReverseEffectAudioProcessor)
};
