#include "Vst3Processing.h"
#include "hostkit/HostKit.h"

using namespace Vst3Processing;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int32 blockSize = 512;

    // Long enough for either switch to change the output: with "Sync" off, the reversed audio
    // starts after 200 ms (Time Free); on, a quarter note at 120 BPM (Time BPM "1/4") has not
    // passed yet. "Bypass" on passes the input.
    constexpr int numBlocks = 24;

    juce::AudioBuffer<float> testInput()
    {
        juce::AudioBuffer<float> input (2, numBlocks * blockSize);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (channel, i, 0.4f * std::sin (0.003f * (float) i * (float) (channel + 1))
                                               + 0.01f * (float) channel);

        return input;
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples();
    }

    Vst::ParamID switchId (Vst::IEditController& controller, const juce::String& title)
    {
        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};

            if (controller.getParameterInfo (i, info) == kResultOk && Vst3Text::fromUtf16 (info.title) == title)
                return info.id;
        }

        throw std::runtime_error (("no parameter " + title).toStdString());
    }

    /** Plays the test input at 120 BPM; the first block carries the change, if any. */
    juce::AudioBuffer<float> render (Vst3Module::Instance& instance, Vst::IParameterChanges* changes)
    {
        EXPECT_TRUE (prepare (instance, sampleRate, blockSize));
        auto output = Vst3Processing::render (*instance.processor, testInput(), blockSize,
                                              playingContext (sampleRate, 120.0), changes);
        instance.processor->setProcessing (false);
        instance.component->setActive (false);
        return output;
    }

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
class SwitchValue : public ModuleTest
{
protected:
    /** The output of a fresh instance with the switch set exactly off or on. */
    static juce::AudioBuffer<float> referenceOutput (const juce::String& title, bool on)
    {
        auto instance = makeInstance();
        ParameterChanges changes;
        changes.add (switchId (*instance->controller, title), on ? 1.0 : 0.0);
        return render (*instance, &changes);
    }

    /** What the state holds and what the host reads back once it has restored that state, into
        a fresh instance and into the same one. */
    static void expectStateAndRestoreHold (Vst3Module::Instance& instance, const juce::String& title, double expected)
    {
        const auto id = switchId (*instance.controller, title);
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
        ASSERT_FALSE (identical (off, on)) << title << ": the rendered stream shows the switch";

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (title) + " set to " + juce::String (c.hostValue, 8));
            auto instance = makeInstance();
            const auto id = switchId (*instance->controller, title);

            // Starting from the other position, so that every value is a change.
            instance->controller->setParamNormalized (id, c.on ? 0.0 : 1.0);
            instance->controller->setParamNormalized (id, c.hostValue);

            EXPECT_EQ (instance->controller->getParamNormalized (id), c.on ? 1.0 : 0.0) << "read back";
            expectStateAndRestoreHold (*instance, title, c.on ? 1.0 : 0.0);
            EXPECT_TRUE (identical (render (*instance, nullptr), c.on ? on : off)) << "audio";
        }
    }
}

TEST_F (SwitchValue, SentWithProcessReadsBackOffOrOnLikeStateAndAudio)
{
    for (const auto* title : switches)
    {
        const auto off = referenceOutput (title, false), on = referenceOutput (title, true);
        ASSERT_FALSE (identical (off, on)) << title << ": the rendered stream shows the switch";

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (title) + " set to " + juce::String (c.hostValue, 8));
            auto instance = makeInstance();
            ParameterChanges changes;
            changes.add (switchId (*instance->controller, title), c.hostValue);

            EXPECT_TRUE (identical (render (*instance, &changes), c.on ? on : off)) << "audio";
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
            const auto id = switchId (*instance->controller, title);
            instance->controller->setParamNormalized (id, c.on ? 0.0 : 1.0);

            // While the transport plays, the controller leaves the parameter to process(), which
            // the host sends the same value to.
            ASSERT_TRUE (prepare (*instance, sampleRate, blockSize));
            auto input = testInput(), output = testInput();
            Block block (input, output, 0, blockSize);
            auto context = playingContext (sampleRate, 120.0);
            block.data.processContext = &context;
            EXPECT_EQ (instance->processor->process (block.data), kResultOk);

            instance->controller->setParamNormalized (id, c.hostValue);
            EXPECT_EQ (instance->controller->getParamNormalized (id), c.on ? 1.0 : 0.0) << "read back";

            instance->processor->setProcessing (false);
            instance->component->setActive (false);
        }
    }
}
