/*
 * Builds the processor's five parameters, each under its ID with version hint 1 and its host name.
 * The float parameters turn values into text and back through ParameterValueTexts; the division
 * texts read the names held by the processor's engine. Defaults match the engine's initial copies:
 * 200 ms, division 13, sync on, 20000 Hz and 100 %.
 */
#include "PluginProcessor.h"
#include "ParameterValueTexts.h"

juce::AudioProcessorValueTreeState::ParameterLayout QMVantrelReverseEffectAudioProcessor::createParameterLayout()
{
    using Attributes = juce::AudioParameterFloatAttributes;
    using Category = juce::AudioProcessorParameter::Category;
    constexpr auto generic = Category::genericParameter;
    constexpr int versionHint = 1;

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    // Free time from 20 to 2000 ms in whole milliseconds, on a linear scale.
    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ParameterIds::timeFree, versionHint }, ParameterNames::timeFree,
        juce::NormalisableRange<float> (20.0f, 2000.0f, 1.0f, 1.0f), 200.0f,
        Attributes().withLabel ({}).withCategory (generic)
                    .withStringFromValueFunction (ParameterValueTexts::timeFreeToText)
                    .withValueFromStringFunction (ParameterValueTexts::textToTimeFree)));

    // The division texts read the names held by this processor's engine; the parameter owning
    // these functions belongs to this processor, so the pointer never outlives it.
    auto* processor = this;
    // Whole steps from 0 to 19, one for each of the engine's 20 division names; the default 13 is
    // the "1/4" entry.
    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ParameterIds::timeBpm, versionHint }, ParameterNames::timeBpm,
        juce::NormalisableRange<float> (0.0f, 19.0f, 1.0f, 1.0f), 13.0f,
        Attributes().withLabel ({}).withCategory (generic)
                    .withStringFromValueFunction ([processor] (float value, int)
                    {
                        return ParameterValueTexts::divisionToText (processor->reverseEngine.divisionNames, value);
                    })
                    .withValueFromStringFunction ([processor] (const juce::String& text)
                    {
                        return ParameterValueTexts::textToDivision (processor->reverseEngine.divisionNames, text);
                    })));

    parameters.push_back (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { ParameterIds::sync, versionHint }, ParameterNames::sync, true,
        juce::AudioParameterBoolAttributes()));

    // Cutoff from 20 Hz to 20 kHz in hundredths of a hertz; a skew below 1 gives the low
    // frequencies more of the control's travel.
    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ParameterIds::filter, versionHint }, ParameterNames::filter,
        juce::NormalisableRange<float> (20.0f, 20000.0f, 0.01f, 0.3f), 20000.0f,
        Attributes().withLabel ({}).withCategory (generic)
                    .withStringFromValueFunction (ParameterValueTexts::filterToText)
                    .withValueFromStringFunction (ParameterValueTexts::textToFilter)));

    // Mix in hundredths of a percent; processEffect divides the engine's copy by 100 to get the
    // wet gain, and the dry gain is 1 minus that.
    parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { ParameterIds::mix, versionHint }, ParameterNames::mix,
        juce::NormalisableRange<float> (0.0f, 100.0f, 0.01f, 1.0f), 100.0f,
        Attributes().withLabel ({}).withCategory (generic)
                    .withStringFromValueFunction (ParameterValueTexts::mixToText)
                    .withValueFromStringFunction (ParameterValueTexts::textToMix)));

    // The layout takes over each parameter the vector owns.
    return { parameters.begin(), parameters.end() };
}
