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

    /** Copies the five current parameter values into the engine and restarts its cycle. */
    void updateEngineParameters();

    juce::AudioProcessorValueTreeState valueTreeState;
    ReverseEngine reverseEngine;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void processEffect (juce::AudioBuffer<float>& block);

    // Set by parameterChanged on any thread; the audio thread applies the latest values at the
    // start of its next block, so a block in progress never sees the engine change.
    std::atomic<bool> engineUpdatePending { false };

    // The wet copy of each block, sized in prepareToPlay so that processing never allocates.
    juce::AudioBuffer<float> wetBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMVantrelReverseEffectAudioProcessor)
};
