#include "Vst3Processing.h"

#include <tuple>

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockLength = 512;

    juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        juce::Random random (5);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, 0.5f * random.nextFloat() - 0.25f + (float) (i % 4000) / 8000.0f);

        return signal;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }

    int numChannelsOf (Vst::SpeakerArrangement arrangement)
    {
        return Vst::SpeakerArr::getChannelCount (arrangement);
    }
}

class HostBusActivation : public Vst3Processing::ModuleTest
{
protected:
    /** The stream through an instance, after whatever the host did to its buses while inactive. */
    juce::AudioBuffer<float> renderAfter (Vst3Module::Instance& instance, const juce::AudioBuffer<float>& input)
    {
        EXPECT_TRUE (Vst3Processing::start (instance));

        // Short segments (free time 40 ms), so that the stream is the effect, not the dry input.
        Vst3Processing::ParameterChanges changes;
        changes.add (Vst3Processing::parameterId ("sync"), 0.0);
        changes.add (Vst3Processing::parameterId ("timeFree"), 20.0 / 1980.0);
        return Vst3Processing::render (*instance.processor, input, blockLength,
                                       Vst3Processing::playingContext (sampleRate, 120.0), &changes);
    }

    juce::AudioBuffer<float> untouchedRender (Vst::SpeakerArrangement arrangement, const juce::AudioBuffer<float>& input)
    {
        auto instance = makeInstance();
        EXPECT_TRUE (Vst3Processing::configure (*instance, sampleRate, blockLength, arrangement));
        return renderAfter (*instance, input);
    }

    static void expectArrangement (Vst3Module::Instance& instance, Vst::SpeakerArrangement expected)
    {
        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            Vst::SpeakerArrangement arrangement = 0;
            EXPECT_EQ (instance.processor->getBusArrangement (direction, 0, arrangement), kResultTrue);
            EXPECT_EQ (arrangement, expected) << (direction == Vst::kInput ? "input" : "output");
        }
    }
};

// The processor runs mono to mono or stereo to stereo only: a host that switches one main bus
// off asks for a layout it refuses. The host must hear no, and the plug-in must go on as it was:
// same arrangement, and the input still processed (not replaced by silence).
TEST_F (HostBusActivation, SwitchingAMainBusOffIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* what;
        Vst::SpeakerArrangement arrangement;
        Vst::BusDirection direction;
    };

    const Case cases[] {
        { "stereo, input off",  Vst::SpeakerArr::kStereo, Vst::kInput },
        { "stereo, output off", Vst::SpeakerArr::kStereo, Vst::kOutput },
        { "mono, input off",    Vst::SpeakerArr::kMono,   Vst::kInput },
        { "mono, output off",   Vst::SpeakerArr::kMono,   Vst::kOutput },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto input = testSignal (numChannelsOf (c.arrangement), 48000);
        const auto expected = untouchedRender (c.arrangement, input);
        ASSERT_FALSE (identical (expected, input)) << "the effect is heard";

        auto instance = makeInstance();
        ASSERT_TRUE (Vst3Processing::configure (*instance, sampleRate, blockLength, c.arrangement));

        EXPECT_EQ (instance->component->activateBus (Vst::kAudio, c.direction, 0, false), kResultFalse);
        expectArrangement (*instance, c.arrangement);
        EXPECT_TRUE (identical (renderAfter (*instance, input), expected));
    }
}

// What the processor accepts keeps working: switching a bus on (also the first of the two, while
// the other is still off, as hosts switch them one by one), switching it on again after a refused
// switch-off; a bus that does not exist is refused as before.
TEST_F (HostBusActivation, AcceptedActivationsStillSucceed)
{
    const auto input = testSignal (2, 48000);
    const auto expected = untouchedRender (Vst::SpeakerArr::kStereo, input);

    struct Case
    {
        const char* what;
        std::vector<std::tuple<Vst::BusDirection, int32, bool, tresult>> calls;
    };

    const Case cases[] {
        { "output first, then input",
          { { Vst::kOutput, 0, true, kResultTrue }, { Vst::kInput, 0, true, kResultTrue } } },
        { "on again after a refused off",
          { { Vst::kInput, 0, true, kResultTrue }, { Vst::kOutput, 0, true, kResultTrue },
            { Vst::kInput, 0, false, kResultFalse }, { Vst::kInput, 0, true, kResultTrue },
            { Vst::kOutput, 0, false, kResultFalse }, { Vst::kOutput, 0, true, kResultTrue } } },
        { "a bus that does not exist",
          { { Vst::kInput, 0, true, kResultTrue }, { Vst::kOutput, 0, true, kResultTrue },
            { Vst::kInput, 1, true, kResultFalse }, { Vst::kOutput, 1, false, kResultFalse },
            { Vst::kInput, -1, false, kResultFalse } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = makeInstance();
        auto stereo = Vst::SpeakerArr::kStereo;
        ASSERT_EQ (instance->processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockLength, sampleRate };
        ASSERT_EQ (instance->processor->setupProcessing (setup), kResultOk);

        for (const auto& [direction, index, state, result] : c.calls)
            EXPECT_EQ (instance->component->activateBus (Vst::kAudio, direction, index, state), result)
                << (direction == Vst::kInput ? "input " : "output ") << index << (state ? " on" : " off");

        expectArrangement (*instance, Vst::SpeakerArr::kStereo);
        EXPECT_TRUE (identical (renderAfter (*instance, input), expected));
    }
}
