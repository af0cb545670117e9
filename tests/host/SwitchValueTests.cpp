#include "HostFixture.h"
#include "hostkit/HostKit.h"

#include <vector>

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int32 blockSize = 512;

    // Long enough for either switch to change the output: with "Sync" off, the reversed audio
    // starts after 200 ms (Time Free); on, a quarter note at 120 BPM (Time BPM "1/4") has not
    // passed yet. "Bypass" on passes the input.
    constexpr int numBlocks = 24;

    /** One parameter change at the start of a block, as a host sends it with process(). */
    class SingleChange final : public Vst::IParameterChanges,
                               public Vst::IParamValueQueue
    {
    public:
        SingleChange (Vst::ParamID idToChange, Vst::ParamValue newValue) : id (idToChange), value (newValue) {}

        // Lives on the stack for one process call: nothing keeps a reference to it.
        tresult PLUGIN_API queryInterface (const TUID, void** object) override  { *object = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override                                     { return 1; }
        uint32 PLUGIN_API release() override                                    { return 1; }

        int32 PLUGIN_API getParameterCount() override                           { return 1; }
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index == 0 ? this : nullptr; }
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

        Vst::ParamID PLUGIN_API getParameterId() override                       { return id; }
        int32 PLUGIN_API getPointCount() override                               { return 1; }
        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override   { return kResultFalse; }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
        {
            if (index != 0)
                return kResultFalse;

            sampleOffset = 0;
            pointValue = value;
            return kResultTrue;
        }

    private:
        Vst::ParamID id;
        Vst::ParamValue value;
    };

    float inputSample (int channel, int64 position)
    {
        return 0.4f * std::sin (0.003f * (float) position * (float) (channel + 1)) + 0.01f * (float) channel;
    }

    /** Processing as a host runs it, from construction to destruction: stereo blocks of
        blockSize at 120 BPM with the transport playing. */
    class Playback
    {
    public:
        explicit Playback (Vst3Module::Instance& instanceToPlay) : instance (instanceToPlay)
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
            EXPECT_EQ (instance.processor->setupProcessing (setup), kResultOk);
            EXPECT_EQ (instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true), kResultOk);
            EXPECT_EQ (instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
            EXPECT_EQ (instance.component->setActive (true), kResultOk);
            instance.processor->setProcessing (true);
        }

        ~Playback()
        {
            instance.processor->setProcessing (false);
            instance.component->setActive (false);
        }

        /** Processes the next block, with the change if any, and appends its output. */
        void process (SingleChange* change, std::vector<float>& rendered)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int32 i = 0; i < blockSize; ++i)
                    inputs[channel][i] = inputSample (channel, position + i);

            Vst::AudioBusBuffers inputBus {}, outputBus {};
            inputBus.numChannels = outputBus.numChannels = 2;
            inputBus.channelBuffers32 = inputs;
            outputBus.channelBuffers32 = outputs;

            Vst::ProcessContext context {};
            context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
            context.sampleRate = sampleRate;
            context.tempo = 120.0;
            context.projectTimeSamples = position;

            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &inputBus;
            data.outputs = &outputBus;
            data.processContext = &context;
            data.inputParameterChanges = change;

            EXPECT_EQ (instance.processor->process (data), kResultOk);
            rendered.insert (rendered.end(), output.begin(), output.end());
            position += blockSize;
        }

    private:
        Vst3Module::Instance& instance;
        std::vector<float> input = std::vector<float> (2 * (size_t) blockSize);
        std::vector<float> output = std::vector<float> (2 * (size_t) blockSize);
        float* inputs[2] { input.data(), input.data() + blockSize };
        float* outputs[2] { output.data(), output.data() + blockSize };
        int64 position = 0;
    };

    IPtr<MemoryStream> stateOf (Vst::IComponent& component)
    {
        auto stream = owned (new MemoryStream());
        EXPECT_EQ (component.getState (stream), kResultOk);
        return stream;
    }

    /** Gives a saved state to a component and its controller, as a host loading a project does. */
    void restore (Vst3Module::Instance& instance, MemoryStream& state)
    {
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ (instance.component->setState (&state), kResultOk);
        state.seek (0, IBStream::kIBSeekSet, nullptr);

        // JUCE's controller reads the values from its component, then answers with the SDK base
        // class's kNotImplemented.
        instance.controller->setComponentState (&state);
    }

    /** The "sync" value written in our block of a component state. */
    double savedSyncValue (MemoryStream& state)
    {
        const auto* bytes = reinterpret_cast<const char*> (state.getData());
        const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, length));

        if (xml != nullptr)
            for (auto* element : xml->getChildIterator())
                if (element->getStringAttribute ("id") == "sync")
                    return element->getDoubleAttribute ("value", -1.0);

        return -1.0;
    }
}

/** A switch set by a host to any normalised value, through the controller or with process(). */
class SwitchValue : public testing::Test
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

    std::unique_ptr<Vst3Module::Instance> makeInstance()
    {
        juce::String error;
        auto instance = module->createInstance (error);

        if (instance == nullptr)
            throw std::runtime_error (error.toStdString());

        return instance;
    }

    static Vst::ParamID parameterId (Vst::IEditController& controller, const juce::String& title)
    {
        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};

            if (controller.getParameterInfo (i, info) == kResultOk && Vst3Text::fromUtf16 (info.title) == title)
                return info.id;
        }

        throw std::runtime_error (("no parameter " + title).toStdString());
    }

    /** Plays numBlocks blocks; the first carries the change, if any. */
    static std::vector<float> render (Vst3Module::Instance& instance, SingleChange* change)
    {
        Playback playback (instance);
        std::vector<float> rendered;

        for (int block = 0; block < numBlocks; ++block)
            playback.process (block == 0 ? change : nullptr, rendered);

        return rendered;
    }

    /** The output of a fresh instance with the switch set exactly off or on. */
    std::vector<float> referenceOutput (const juce::String& title, bool on)
    {
        auto instance = makeInstance();
        SingleChange change (parameterId (*instance->controller, title), on ? 1.0 : 0.0);
        return render (*instance, &change);
    }

    /** What the state holds and what the host reads back once it has restored that state, into
        a fresh instance and into the same one. */
    void expectStateAndRestoreHold (Vst3Module::Instance& instance, const juce::String& title, double expected)
    {
        const auto id = parameterId (*instance.controller, title);
        auto state = stateOf (*instance.component);

        // The client keeps Bypass in its own record after our block, as a flag.
        if (title == "Sync")
        {
            EXPECT_EQ (savedSyncValue (*state), expected) << "saved";
        }

        auto restored = makeInstance();
        restore (*restored, *state);
        EXPECT_EQ (restored->controller->getParamNormalized (id), expected) << "read back from a restored instance";

        restore (instance, *state);
        EXPECT_EQ (instance.controller->getParamNormalized (id), expected) << "read back after restoring its own state";
    }

    static inline Vst3Module* module = nullptr;

    struct Case { double hostValue; bool on; };

    // Our "Sync" and the "Bypass" that the VST3 client adds.
    static constexpr const char* switches[] { "Sync", "Bypass" };

    // The largest float below one half rounds up in float arithmetic, as the switch's 0..1 range
    // rounds, which is how the audio has always read "Sync": on.
    static constexpr Case cases[] { { 0.0, false }, { 0.2, false }, { 0.49, false }, { 0.5, true },
                                    { 0.68, true }, { 1.0, true }, { 0.49999997, true } };
};

TEST_F (SwitchValue, SetThroughTheControllerReadsBackOffOrOnLikeStateAndAudio)
{
    for (const auto* title : switches)
    {
        const auto off = referenceOutput (title, false), on = referenceOutput (title, true);
        ASSERT_TRUE (off != on) << title << ": the rendered stream shows the switch";

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (title) + " set to " + juce::String (c.hostValue, 8));
            auto instance = makeInstance();
            const auto id = parameterId (*instance->controller, title);

            // Starting from the other position, so that every value is a change.
            instance->controller->setParamNormalized (id, c.on ? 0.0 : 1.0);
            instance->controller->setParamNormalized (id, c.hostValue);

            EXPECT_EQ (instance->controller->getParamNormalized (id), c.on ? 1.0 : 0.0) << "read back";
            expectStateAndRestoreHold (*instance, title, c.on ? 1.0 : 0.0);
            EXPECT_TRUE (render (*instance, nullptr) == (c.on ? on : off)) << "audio";
        }
    }
}

TEST_F (SwitchValue, SentWithProcessReadsBackOffOrOnLikeStateAndAudio)
{
    for (const auto* title : switches)
    {
        const auto off = referenceOutput (title, false), on = referenceOutput (title, true);
        ASSERT_TRUE (off != on) << title << ": the rendered stream shows the switch";

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (title) + " set to " + juce::String (c.hostValue, 8));
            auto instance = makeInstance();
            SingleChange change (parameterId (*instance->controller, title), c.hostValue);

            EXPECT_TRUE (render (*instance, &change) == (c.on ? on : off)) << "audio";
            expectStateAndRestoreHold (*instance, title, c.on ? 1.0 : 0.0);
        }
    }
}

TEST_F (SwitchValue, SetThroughTheControllerWhilePlayingReadsBackOffOrOn)
{
    for (const auto* title : switches)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (title) + " set to " + juce::String (c.hostValue, 8));
            auto instance = makeInstance();
            const auto id = parameterId (*instance->controller, title);
            instance->controller->setParamNormalized (id, c.on ? 0.0 : 1.0);

            // While the transport plays, the controller leaves the parameter to process(), which
            // the host sends the same value to.
            Playback playback (*instance);
            std::vector<float> ignored;
            playback.process (nullptr, ignored);
            instance->controller->setParamNormalized (id, c.hostValue);
            EXPECT_EQ (instance->controller->getParamNormalized (id), c.on ? 1.0 : 0.0) << "read back";
        }
    }
}
