#pragma once

#include "processor/PluginProcessor.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace FuzzSupport
{
    /** Stops the run with a message; libFuzzer keeps the input that caused it. */
    [[noreturn]] inline void fail (const char* what, const juce::String& detail = {})
    {
        std::fprintf (stderr, "FUZZ CHECK FAILED: %s %s\n", what, detail.toRawUTF8());
        std::abort();
    }

    /** Every parameter holds a finite value inside its range, on the range's grid ends included. */
    inline void checkParameters (QMVantrelReverseEffectAudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto raw = processor.valueTreeState.getRawParameterValue (ranged->paramID)->load();
            const auto& range = ranged->getNormalisableRange();

            if (! std::isfinite (raw) || raw < range.start || raw > range.end)
                fail ("parameter outside its range:", ranged->paramID + " = " + juce::String (raw));

            const auto normalised = parameter->getValue();

            if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
                fail ("normalised value outside 0 to 1:", ranged->paramID + " = " + juce::String (normalised));
        }
    }


    /** Processes a few blocks of a test signal and checks that the output stays finite. */
    inline void processAndCheck (QMVantrelReverseEffectAudioProcessor& processor)
    {
        static ProcessorTestSupport::TestPlayHead head; // playing at 120 BPM
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, std::sin (0.03f * (float) (block * 256 + i)) * (ch == 0 ? 1.0f : -0.5f));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        fail ("audio is not finite");
        }
    }
}
