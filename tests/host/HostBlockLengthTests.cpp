#include "Vst3Processing.h"

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int announced = 512;

    // Noise under a ramp, different on each channel, long enough for many short segments.
    juce::AudioBuffer<float> testSignal (int numSamples)
    {
        juce::AudioBuffer<float> signal (2, numSamples);
        juce::Random random (99);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, 0.4f * random.nextFloat() - 0.2f
                                                + (float) (i % 5000) / 10000.0f * (channel == 0 ? 1.0f : -1.0f));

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

    // Free time 50 ms (short segments, so that the whole stream shows the reversal), a low-pass
    // at about 2 kHz and mix 80: every part of the effect takes part.
    void setEffect (Vst3Processing::ParameterChanges& changes)
    {
        using Vst3Processing::parameterId;
        changes.add (parameterId ("sync"), 0.0);
        changes.add (parameterId ("timeFree"), 30.0 / 1980.0);
        changes.add (parameterId ("filter"), 0.5);
        changes.add (parameterId ("mix"), 0.8);
    }
}

class HostBlockLength : public Vst3Processing::ModuleTest
{
protected:
    /** A fresh instance prepared with the given announced block size, the stream rendered
        through it in blocks of blockLength. */
    juce::AudioBuffer<float> renderThroughFreshInstance (int32 maxSamplesPerBlock, int blockLength, bool inPlace = false)
    {
        auto instance = makeInstance();
        EXPECT_TRUE (Vst3Processing::prepare (*instance, sampleRate, maxSamplesPerBlock));

        Vst3Processing::ParameterChanges changes;
        setEffect (changes);
        return Vst3Processing::render (*instance->processor, input, blockLength,
                                       Vst3Processing::playingContext (sampleRate, 120.0), &changes, inPlace);
    }

    const juce::AudioBuffer<float> input = testSignal (250000);
};

// Hosts must not send more samples than they announced in setupProcessing, and some do, or
// announce no size at all. Such blocks must neither write outside the client's storage (the
// fuzz flavour runs these under AddressSanitizer) nor sound different: the output equals the
// same stream sent in blocks of the announced size.
TEST_F (HostBlockLength, BlocksLongerThanAnnouncedSoundAsAnnouncedBlocks)
{
    const auto reference = renderThroughFreshInstance (announced, announced);

    // The effect is heard: the reference is not the input passed through.
    ASSERT_FALSE (identical (reference, input));

    struct Case
    {
        const char* what;
        int32 maxSamplesPerBlock;
        int blockLength;
        bool inPlace;
    };

    const Case cases[] {
        { "9 samples more than announced",      announced, 521,    false },
        { "twice the announced size",           announced, 1024,   false },
        { "16 times the announced size",        announced, 8192,   false },
        { "the whole stream in long blocks",    announced, 100000, false },
        { "long blocks processed in place",     announced, 8192,   true },
        { "announced 0, blocks of 512",         0,         512,    false },
        { "announced 0, long blocks",           0,         8192,   false },
        { "announced negative, odd blocks",     -1,        1000,   false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_TRUE (identical (renderThroughFreshInstance (c.maxSamplesPerBlock, c.blockLength, c.inPlace), reference));
    }
}

TEST_F (HostBlockLength, ANegativeSampleCountIsRefusedWithoutTouchingTheBuffers)
{
    auto instance = makeInstance();
    ASSERT_TRUE (Vst3Processing::prepare (*instance, sampleRate, announced));

    auto in = testSignal (announced);
    juce::AudioBuffer<float> out (2, announced);
    out.clear();

    Vst3Processing::Block block (in, out, 0, announced);
    block.data.numSamples = -1;
    EXPECT_NE (instance->processor->process (block.data), kResultOk);

    juce::AudioBuffer<float> silence (2, announced);
    silence.clear();
    EXPECT_TRUE (identical (out, silence));
    EXPECT_TRUE (identical (in, testSignal (announced)));
}
