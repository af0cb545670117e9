#include "BufferChecks.h"
#include "ReferenceReverse.h"
#include "Vst3ModuleFixture.h"
#include "Vst3Processing.h"
#include "hostkit/HostKit.h"

#include <array>

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 1024;
    constexpr float freeTimeMs = 50.0f;

    juce::AudioBuffer<float> noise (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        juce::Random random (97);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, 0.6f * random.nextFloat() - 0.3f);

        return signal;
    }

    juce::AudioBuffer<float> expectedOutput (const juce::AudioBuffer<float>& dry, float mixPercent, int segmentLength)
    {
        const auto wet = ReferenceReverse { (float) sampleRate, segmentLength, 20000.0f }.wet (dry);
        return BufferChecks::mixed (dry, wet, mixPercent);
    }

    /** The arrangement Ardour 7 asks for: one bit per connected channel of the bus, where the left
        channel alone means mono. */
    Vst::SpeakerArrangement arrangementFor (const std::array<bool, 2>& connected)
    {
        Vst::SpeakerArrangement result = 0;

        for (size_t i = 0; i < connected.size(); ++i)
            if (connected[i])
                result |= (Vst::SpeakerArrangement) 1 << i;

        return result == Vst::kSpeakerL ? Vst::SpeakerArr::kMono : result;
    }

    /**
        Ardour 7's VST3 host with the plug-in on one track, call by call. It reads each audio bus's
        channel count once, when it makes the instance, and passes buffers of that many channels
        to every process call. Which of those channels the track connects, it tells the plug-in
        through setBusArrangements, deactivating it around the call, and it neither checks the
        answer nor asks for the arrangement afterwards.
    */
    class ArdourTrack
    {
    public:
        explicit ArdourTrack (Vst3Module::Instance& instanceToUse)
            : component (*instanceToUse.component), processor (*instanceToUse.processor)
        {
            for (auto direction : { Vst::kInput, Vst::kOutput })
            {
                Vst::BusInfo info {};
                component.getBusInfo (Vst::kAudio, direction, 0, info);
                (direction == Vst::kInput ? inputChannels : outputChannels) = (int) info.channelCount;
            }

            // The block size is set first, then every channel counts as connected.
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
            processor.setupProcessing (setup);
            enableIo ({ true, true }, { true, true });

            component.setActive (true);
            processor.setProcessing (true);
            active = true;
        }

        ~ArdourTrack()
        {
            if (active)
            {
                processor.setProcessing (false);
                component.setActive (false);
            }
        }

        int getInputChannels() const    { return inputChannels; }
        int getOutputChannels() const   { return outputChannels; }

        /** Ardour's enable_io: what the first process cycle calls once the track's pins are known. */
        tresult enableIo (const std::array<bool, 2>& inputs, const std::array<bool, 2>& outputs)
        {
            const auto wasActive = active;

            if (active)
            {
                processor.setProcessing (false);
                component.setActive (false);
                active = false;
            }

            component.activateBus (Vst::kAudio, Vst::kInput, 0, true);
            component.activateBus (Vst::kAudio, Vst::kOutput, 0, true);

            auto in = arrangementFor (inputs), out = arrangementFor (outputs);
            const auto result = processor.setBusArrangements (&in, 1, &out, 1);

            if (wasActive)
            {
                component.setActive (true);
                processor.setProcessing (true);
                active = true;
            }

            return result;
        }

        /** One process call with the host's buffers, rolling at 120 BPM. */
        void process (float* const* inputs, float* const* outputs, int numSamples, Vst::IParameterChanges* changes)
        {
            auto context = Vst3Processing::playingContext (sampleRate, 120.0);
            context.projectTimeSamples = position;

            Vst3Processing::Block block (inputs, inputChannels, outputs, outputChannels, numSamples);
            block.data.inputParameterChanges = changes;
            block.data.processContext = &context;

            processor.process (block.data);
            position += numSamples;
        }

    private:
        Vst::IComponent& component;
        Vst::IAudioProcessor& processor;
        int inputChannels = 0, outputChannels = 0;
        bool active = false;
        Vst::TSamples position = 0;
    };
}

class ArdourCallSequence : public Vst3ModuleTest {};

TEST_F (ArdourCallSequence, TracksPlayTheReversedFilteredMixOfTheirInput)
{
    struct Case
    {
        const char* what;
        int trackChannels;
        std::array<bool, 2> inputs, outputs;
        float mixPercent;
    };

    // A mono track with strict I/O feeds its channel to both plug-in inputs and takes only the
    // first output: Ardour asks for stereo in, mono out.
    const Case cases[] {
        { "mono track, strict I/O, mix 50",  1, { true, true }, { true, false }, 50.0f },
        { "mono track, strict I/O, mix 0",   1, { true, true }, { true, false }, 0.0f },
        { "mono track, strict I/O, mix 100", 1, { true, true }, { true, false }, 100.0f },
        { "stereo track, mix 50",            2, { true, true }, { true, true },  50.0f },
    };

    const auto segmentLength = ReferenceReverse::freeLength (freeTimeMs, (float) sampleRate);
    ASSERT_EQ (segmentLength, 2400);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        auto instance = module->createInstance (error);
        ASSERT_NE (instance, nullptr) << error;

        ArdourTrack track (*instance);
        ASSERT_EQ (track.getInputChannels(), 2);
        ASSERT_EQ (track.getOutputChannels(), 2);

        const auto request = track.enableIo (c.inputs, c.outputs);

        // The processor takes mono to mono or stereo to stereo only: stereo in, mono out is refused.
        EXPECT_EQ (request == kResultTrue, c.trackChannels == 2);

        // Whatever the answer, the arrangement in force must fit the buffers Ardour keeps passing.
        for (auto direction : { Vst::kInput, Vst::kOutput })
        {
            Vst::SpeakerArrangement arrangement = 0;
            ASSERT_EQ (instance->processor->getBusArrangement (direction, 0, arrangement), kResultTrue);
            EXPECT_EQ (Vst::SpeakerArr::getChannelCount (arrangement), 2);
        }

        const auto input = noise (c.trackChannels, 4 * segmentLength + 700);
        juce::AudioBuffer<float> output (c.trackChannels, input.getNumSamples());

        // The track's buffers: a mono track copies its channel into a second buffer for the
        // plug-in's second input, and the unconnected second output lands in a scratch buffer.
        juce::AudioBuffer<float> buffers (2, blockSize), scratch (1, blockSize);

        // As Ardour sends values changed between blocks: one point each, at the block's start.
        Vst3Processing::ParameterChanges changes;
        changes.add (vst3ParameterId ("sync"), 0.0);
        changes.add (vst3ParameterId ("timeFree"), (freeTimeMs - 20.0) / 1980.0);
        changes.add (vst3ParameterId ("mix"), c.mixPercent / 100.0);

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const auto numSamples = juce::jmin (blockSize, input.getNumSamples() - start);

            for (int channel = 0; channel < 2; ++channel)
                buffers.copyFrom (channel, 0, input, juce::jmin (channel, c.trackChannels - 1), start, numSamples);

            float* ins[] { buffers.getWritePointer (0), buffers.getWritePointer (1) };
            float* outs[] { buffers.getWritePointer (0), c.outputs[1] ? buffers.getWritePointer (1) : scratch.getWritePointer (0) };
            track.process (ins, outs, numSamples, start == 0 ? &changes : nullptr);

            for (int channel = 0; channel < c.trackChannels; ++channel)
                output.copyFrom (channel, start, buffers, channel, 0, numSamples);
        }

        for (int channel = 0; channel < c.trackChannels; ++channel)
            EXPECT_GT (output.getMagnitude (channel, segmentLength, 3 * segmentLength), 0.1f) << "channel " << channel;

        EXPECT_LT (BufferChecks::maxDifference (output, expectedOutput (input, c.mixPercent, segmentLength)), 1.0e-5f);
    }
}
