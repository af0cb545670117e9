/*
 * Answers the host's fixed questions about the processor: its name "Vantrel", no tail, no MIDI in
 * or out, one unnamed program that cannot be switched or renamed, and which bus layouts it
 * accepts.
 */
#include "PluginProcessor.h"

const juce::String QMVantrelReverseEffectAudioProcessor::getName() const   { return "Vantrel"; }
double QMVantrelReverseEffectAudioProcessor::getTailLengthSeconds() const   { return 0.0; }
bool QMVantrelReverseEffectAudioProcessor::acceptsMidi() const              { return false; }
bool QMVantrelReverseEffectAudioProcessor::producesMidi() const             { return false; }
bool QMVantrelReverseEffectAudioProcessor::isMidiEffect() const             { return false; }

int QMVantrelReverseEffectAudioProcessor::getNumPrograms()                  { return 1; }
int QMVantrelReverseEffectAudioProcessor::getCurrentProgram()               { return 0; }
void QMVantrelReverseEffectAudioProcessor::setCurrentProgram (int)          {}
const juce::String QMVantrelReverseEffectAudioProcessor::getProgramName (int) { return {}; }
void QMVantrelReverseEffectAudioProcessor::changeProgramName (int, const juce::String&) {}

// Only mono or stereo is accepted, with the main input matching the output exactly, so stereo in
// with mono out, or a disabled input, is refused.
bool QMVantrelReverseEffectAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}
