// Feeds arbitrary bytes to setStateInformation, then checks the parameters, saves, restores the
// save into a new instance (which must then hold the same values) and processes audio.
#include "FuzzSupport.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never shut down: libFuzzer leaves through exit(), when JUCE's own statics may be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    QMVantrelReverseEffectAudioProcessor processor;
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));
    checkParameters (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    QMVantrelReverseEffectAudioProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto first = processor.valueTreeState.getRawParameterValue (ranged->paramID)->load();
        const auto again = second.valueTreeState.getRawParameterValue (ranged->paramID)->load();

        if (first != again)
            fail ("a saved state restores another value:", ranged->paramID + " " + juce::String (first) + " -> " + juce::String (again));
    }

    processAndCheck (processor);
    return 0;
}
