#include "HostFixture.h"
#include "ReferenceReverse.h"
#include "Vst3ParameterChanges.h"
#include "hostkit/HostKit.h"

#include <array>

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 1024;
    constexpr float freeTimeMs = 50.0f;

    Vst::ParamID parameterId (const char* id)
    {
        return (Vst::ParamID) juce::String (id).hashCode() & 0x7fffffffu;
    }

    juce::AudioBuffer<float> noise (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        juce::Random random (97);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, 0.6f * random.nextFloat() - 0.3f);

        return signal;
    }

    juce::AudioBuffer<float> mixed (const juce::AudioBuffer<float>& dry, float mixPercent, int segmentLength)
    {
        const auto wet = ReferenceReverse { (float) sampleRate, segmentLength, 20000.0f }.wet (dry);
        const auto m = mixPercent / 100.0f;
        juce::AudioBuffer<float> result (dry.getNumChannels(), dry.getNumSamples());

        for (int channel = 0; channel < dry.getNumChannels(); ++channel)
            for (int i = 0; i < dry.getNumSamples(); ++i)
                result.setSample (channel, i, (1.0f - m) * dry.getSample (channel, i) + m * wet.getSample (channel, i));

        return result;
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
            Vst::ProcessContext context {};
            context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
            context.sampleRate = sampleRate;
            context.tempo = 120.0;
            context.projectTimeSamples = position;

            Vst::AudioBusBuffers in {}, out {};
            in.numChannels = inputChannels;
            in.channelBuffers32 = const_cast<float**> (inputs);
            out.numChannels = outputChannels;
            out.channelBuffers32 = const_cast<float**> (outputs);

            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &in;
            data.outputs = &out;
            data.inputParameterChanges = changes;
            data.processContext = &context;

            processor.process (data);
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

class ArdourCallSequence : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::String error;
        module = Vst3Module::open (PluginLocation::moduleBinary (bundleUnderTest()), error).release();
        ASSERT_NE (module, nullptr) << error;
    }

    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        if (module == nullptr)
            GTEST_SKIP() << "module not loaded";
    }

    static inline Vst3Module* module = nullptr;
};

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

        Vst3ParameterChanges changes;
        changes.set (parameterId ("sync"), 0.0);
        changes.set (parameterId ("timeFree"), (freeTimeMs - 20.0) / 1980.0);
        changes.set (parameterId ("mix"), c.mixPercent / 100.0);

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

        const auto expected = mixed (input, c.mixPercent, segmentLength);
        float difference = 0.0f;

        for (int channel = 0; channel < c.trackChannels; ++channel)
        {
            for (int i = 0; i < input.getNumSamples(); ++i)
                difference = juce::jmax (difference, std::abs (output.getSample (channel, i) - expected.getSample (channel, i)));

            EXPECT_GT (output.getMagnitude (channel, segmentLength, 3 * segmentLength), 0.1f) << "channel " << channel;
        }

        EXPECT_LT (difference, 1.0e-5f);
    }
}
