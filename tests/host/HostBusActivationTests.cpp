#include "BufferChecks.h"
#include "Vst3ModuleFixture.h"
#include "Vst3Processing.h"

#include <tuple>

using namespace Steinberg;
using BufferChecks::allFinite;
using BufferChecks::identical;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockLength = 512;
    constexpr int phaseLength = 24000;

    juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, juce::int64 seed)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        juce::Random random (seed);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, 0.5f * random.nextFloat() - 0.25f + (float) (i % 4000) / 8000.0f);

        return signal;
    }

    const char* describe (Vst::BusDirection direction)
    {
        return direction == Vst::kInput ? "input" : "output";
    }

    struct Arrangement
    {
        const char* name;
        Vst::SpeakerArrangement arrangement;
        int numChannels;
    };

    const Arrangement arrangements[] {
        { "stereo", Vst::SpeakerArr::kStereo, 2 },
        { "mono",   Vst::SpeakerArr::kMono,   1 },
    };
}

class HostBusActivation : public Vst3ModuleTest
{
protected:
    /** The processor's layout, as the host reads it back, is the one it was set up with: one of
        the two the plug-in accepts (mono to mono, stereo to stereo). */
    static void expectArrangement (Vst3Module::Instance& instance, Vst::SpeakerArrangement expected)
    {
        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            Vst::SpeakerArrangement arrangement = 0;
            EXPECT_EQ (instance.processor->getBusArrangement (direction, 0, arrangement), kResultTrue);
            EXPECT_EQ (arrangement, expected) << describe (direction);
        }
    }

    static std::unique_ptr<Vst3Module::Instance> configuredInstance (Vst::SpeakerArrangement arrangement)
    {
        auto instance = makeInstance();
        EXPECT_TRUE (Vst3Processing::configure (*instance, sampleRate, blockLength, arrangement));
        return instance;
    }
};

// Steinberg's validator switches every bus that is on by default off and on again (one that is
// off by default on and off again) and needs "yes" each time. A host may switch buses in any
// order; JUCE's client keeps the processor on a layout it accepts whatever the host asks for.
TEST_F (HostBusActivation, EveryMainBusSwitchesOffAndOnAgainInAnyOrder)
{
    using Call = std::tuple<Vst::BusDirection, bool>;
    const std::vector<Call> orders[] {
        { { Vst::kInput, false },  { Vst::kInput, true },  { Vst::kOutput, false }, { Vst::kOutput, true } },
        { { Vst::kOutput, false }, { Vst::kInput, false }, { Vst::kInput, true },   { Vst::kOutput, true } },
        { { Vst::kInput, false },  { Vst::kOutput, false }, { Vst::kInput, true },  { Vst::kOutput, true } },
        { { Vst::kInput, false },  { Vst::kInput, false }, { Vst::kOutput, false }, { Vst::kOutput, false },
          { Vst::kOutput, true },  { Vst::kOutput, true }, { Vst::kInput, true },   { Vst::kInput, true } },
    };

    for (const auto& a : arrangements)
    {
        SCOPED_TRACE (a.name);

        // The validator's own sequence, driven by what the component says of its buses.
        {
            auto instance = configuredInstance (a.arrangement);
            auto& component = *instance->component;

            for (const auto type : { Vst::kAudio, Vst::kEvent })
            {
                for (const auto direction : { Vst::kInput, Vst::kOutput })
                {
                    for (int32 index = 0; index < component.getBusCount (type, direction); ++index)
                    {
                        Vst::BusInfo info {};
                        ASSERT_EQ (component.getBusInfo (type, direction, index, info), kResultTrue);
                        const bool onByDefault = (info.flags & Vst::BusInfo::kDefaultActive) != 0;
                        EXPECT_TRUE (onByDefault) << describe (direction) << " bus " << index;

                        EXPECT_EQ (component.activateBus (type, direction, index, ! onByDefault), kResultOk);
                        EXPECT_EQ (component.activateBus (type, direction, index, onByDefault), kResultOk);
                    }
                }
            }

            expectArrangement (*instance, a.arrangement);
        }

        for (const auto& order : orders)
        {
            auto instance = configuredInstance (a.arrangement);

            for (const auto& [direction, state] : order)
            {
                EXPECT_EQ (instance->component->activateBus (Vst::kAudio, direction, 0, state), kResultTrue)
                    << describe (direction) << (state ? " on" : " off");
                expectArrangement (*instance, a.arrangement);
            }
        }
    }
}

TEST_F (HostBusActivation, BusesThatDoNotExistAreRefused)
{
    auto instance = configuredInstance (Vst::SpeakerArr::kStereo);
    auto& component = *instance->component;

    EXPECT_EQ (component.activateBus (Vst::kAudio, Vst::kInput, 1, true), kResultFalse);
    EXPECT_EQ (component.activateBus (Vst::kAudio, Vst::kOutput, 1, false), kResultFalse);
    EXPECT_EQ (component.activateBus (Vst::kAudio, Vst::kInput, -1, false), kResultFalse);
    EXPECT_EQ (component.activateBus (Vst::kEvent, Vst::kInput, 0, true), kResultFalse);
    expectArrangement (*instance, Vst::SpeakerArr::kStereo);
}

// A bus switched off between two runs: the plug-in hears silence from an input that is off, and
// once the bus is on again it sounds exactly as an instance whose bus stayed on and that was fed
// silence meanwhile (for an output that was off, whatever it was fed): nothing left over from the
// time the bus was off, nothing non-finite.
TEST_F (HostBusActivation, SwitchedOffBusLeavesNothingStale)
{
    for (const auto& a : arrangements)
    {
        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            SCOPED_TRACE (juce::String (a.name) + ", " + describe (direction) + " off in the middle");

            const auto first = testSignal (a.numChannels, phaseLength, 5);
            const auto middle = testSignal (a.numChannels, phaseLength, 6);
            const auto last = testSignal (a.numChannels, phaseLength, 7);
            auto silence = middle;
            silence.clear();

            auto switched = configuredInstance (a.arrangement);
            auto reference = configuredInstance (a.arrangement);

            // Short segments (free time 40 ms), so that the output is the effect, not the dry input.
            Vst3Processing::ParameterChanges changes;
            changes.add (vst3ParameterId ("sync"), 0.0);
            changes.add (vst3ParameterId ("timeFree"), 20.0 / 1980.0);

            const auto context = Vst3Processing::playingContext (sampleRate, 120.0);

            const auto run = [&] (Vst3Module::Instance& instance, const juce::AudioBuffer<float>& input,
                                  Vst::IParameterChanges* firstChanges)
            {
                EXPECT_TRUE (Vst3Processing::start (instance));
                auto output = Vst3Processing::render (*instance.processor, input, blockLength, context, firstChanges);
                EXPECT_EQ (instance.processor->setProcessing (false), kResultOk);
                EXPECT_EQ (instance.component->setActive (false), kResultOk);
                EXPECT_TRUE (allFinite (output));
                return output;
            };

            const auto firstOut = run (*switched, first, &changes);
            EXPECT_TRUE (identical (firstOut, run (*reference, first, &changes)));

            ASSERT_EQ (switched->component->activateBus (Vst::kAudio, direction, 0, false), kResultTrue);
            expectArrangement (*switched, a.arrangement);
            const auto middleOut = run (*switched, middle, nullptr);
            const auto referenceMiddleOut = run (*reference, direction == Vst::kInput ? silence : middle, nullptr);

            if (direction == Vst::kInput)
            {
                EXPECT_TRUE (identical (middleOut, referenceMiddleOut)) << "the input that is off is heard";
            }

            ASSERT_EQ (switched->component->activateBus (Vst::kAudio, direction, 0, true), kResultTrue);
            expectArrangement (*switched, a.arrangement);
            const auto lastOut = run (*switched, last, nullptr);
            EXPECT_TRUE (identical (lastOut, run (*reference, last, nullptr)));

            EXPECT_FALSE (identical (lastOut, last)) << "the effect is heard";
            EXPECT_GT (lastOut.getMagnitude (0, phaseLength), 0.01f) << "the effect is heard";
        }
    }
}
