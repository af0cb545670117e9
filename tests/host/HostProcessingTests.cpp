/*
 * Renders the loaded plug-in over fixed test signals through PluginHost::render with a
 * ManualPlayHead, in 512-sample blocks. The output is compared against ReferenceReverse, a model
 * of the wet signal built from the segment length and filter cutoff. Each test sets parameters by
 * text and sets the playhead's playing state, tempo and position before rendering. maxDifference
 * bounds the gap to the model at 1e-5. identical demands exact equality where the input must come
 * through untouched: at mix 0, with the transport stopped, or with no position.
 */
#include "BufferChecks.h"
#include "HostFixture.h"
#include "ReferenceReverse.h"

using namespace BufferChecks;

namespace
{
    // A signal whose reversal shows in every sample: a rising ramp under a noise of fixed seed,
    // different on each channel.
    juce::AudioBuffer<float> testSignal (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> signal (numChannels, numSamples);
        // A fixed seed means every test and every run is fed the same samples.
        juce::Random random (1234);

        // The ramp has a period of 3000 samples and rises on channel 0 while falling on channel 1,
        // so swapped or duplicated channels show. For example, at i = 1500 it adds +0.25 on
        // channel 0 and -0.25 on channel 1.
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                signal.setSample (channel, i, 0.5f * random.nextFloat() - 0.25f
                                                + (float) (i % 3000) / 6000.0f * (channel == 0 ? 1.0f : -1.0f));

        return signal;
    }

    // Small enough to catch any real difference from the model, since signal levels are around
    // 0.25, yet loose enough for float rounding.
    constexpr float tolerance = 1.0e-5f;
}

class HostProcessing : public HostedPluginTest
{
protected:
    // Each test sets this playhead before rendering. Within a loop the same object carries over
    // from case to case, so every case sets playing state and tempo again.
    ManualPlayHead playHead;
};

TEST_F (HostProcessing, PlayingOutputIsEachSegmentReversedOneSegmentLater)
{
    // sync, division, freeTime and filter are texts typed into the plug-in; bpm, segmentLength and
    // cutoff are what the model needs, and each must agree with the texts.
    struct Case
    {
        const char* what;
        const char* sync;
        const char* division;
        const char* freeTime;
        const char* filter;
        double bpm;
        int segmentLength;
        float cutoff;
    };

    // Segment lengths at 48 kHz: "1/4" at 120 BPM is 24000, "1/16" at 90 BPM 8000, 50 ms 2400.
    const Case cases[] {
        { "defaults, 1/4 at 120 BPM",        "On",  "1/4",  "200", "OFF",     120.0, 24000, 20000.0f },
        { "1/16 at 90 BPM through 2 kHz",    "On",  "1/16", "200", "2 kHz",   90.0,  8000,  2000.0f },
        { "free 50 ms at 120 BPM, 500 Hz",   "Off", "1/4",  "50",  "500 Hz",  120.0, 2400,  500.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = loadFresh();
        PluginHost::setParameterText (parameter (*plugin, "Sync"), c.sync);
        PluginHost::setParameterText (parameter (*plugin, "Time BPM"), c.division);
        PluginHost::setParameterText (parameter (*plugin, "Time Free"), c.freeTime);
        PluginHost::setParameterText (parameter (*plugin, "Filter"), c.filter);

        playHead.setPlaying (true);
        playHead.setBpm (c.bpm);
        playHead.setTimeInSamples (0);

        // Three segments plus 700 samples gives a silent first segment, two full reversed segments
        // and a partial one, so the input length is not a multiple of the segment.
        const auto input = testSignal (2, 3 * c.segmentLength + 700);
        const auto output = PluginHost::render (*plugin, playHead, input, blockSize);

        // Filter OFF is the top of its range: a fresh state stores filter as 20000.0, so the
        // unfiltered cases model a 20000 Hz cutoff.
        const ReferenceReverse reference { (float) sampleRate, c.segmentLength, c.cutoff };
        const auto expected = reference.wet (input);

        ASSERT_EQ (output.getNumChannels(), 2);
        // Exactly zero over the first segment: nothing has been recorded to reverse yet, and the
        // default mix of 100 adds no dry signal.
        EXPECT_EQ (output.getMagnitude (0, c.segmentLength), 0.0f) << "the first segment carries no recorded audio";
        // Guards against an output that is silent throughout, which a model comparison could miss
        // if the model were also near silent.
        EXPECT_GT (output.getMagnitude (c.segmentLength, c.segmentLength), 0.05f);
        EXPECT_LT (maxDifference (output, expected), tolerance);
    }
}

TEST_F (HostProcessing, TheDryWetMixWeighsInputAgainstTheReversedSignal)
{
    // The second argument is a length in beats. One beat at 120 BPM lasts 0.5 s, which is 24000
    // samples at 48 kHz, the default 1/4 segment.
    const int segmentLength = ReferenceReverse::syncedLength (120.0f, 1.0f, (float) sampleRate);
    const auto input = testSignal (2, 2 * segmentLength + 1000);
    const auto wet = ReferenceReverse { (float) sampleRate, segmentLength, 20000.0f }.wet (input);

    struct Case { const char* text; float percent; };
    for (const auto& c : { Case { "0", 0.0f }, Case { "50", 50.0f }, Case { "100", 100.0f } })
    {
        SCOPED_TRACE (c.text);
        auto plugin = loadFresh();
        PluginHost::setParameterText (parameter (*plugin, "Mix"), c.text);

        playHead.setPlaying (true);
        playHead.setBpm (120.0);
        playHead.setTimeInSamples (0);
        const auto output = PluginHost::render (*plugin, playHead, input, blockSize);

        EXPECT_LT (maxDifference (output, mixed (input, wet, c.percent)), tolerance);

        // At 0 the blend must equal the dry input bit for bit, which is stricter than the
        // tolerance.
        if (c.percent == 0.0f)
        {
            EXPECT_TRUE (identical (output, input)) << "mix 0 is the dry signal, sample for sample";
        }
    }
}

// A stopped transport, or a playhead with no position, passes the input through exactly at any
// mix, including 100, where playing would give the wet signal.
TEST_F (HostProcessing, StoppedTransportOrNoPositionPassesTheInputThrough)
{
    const auto input = testSignal (2, 20000);

    struct Case { const char* mix; bool hasPosition; };
    const Case cases[] { { "0", true }, { "50", true }, { "100", true }, { "100", false }, { "50", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("mix ") + c.mix + (c.hasPosition ? ", stopped" : ", no position"));
        auto plugin = loadFresh();
        PluginHost::setParameterText (parameter (*plugin, "Mix"), c.mix);

        playHead.setPlaying (false);
        playHead.setHasPosition (c.hasPosition);
        playHead.setBpm (120.0);
        const auto output = PluginHost::render (*plugin, playHead, input, blockSize);

        EXPECT_TRUE (identical (output, input));
    }
}

// With a position but no tempo the plug-in uses 120 BPM, so the model segment is the default 24000
// samples.
TEST_F (HostProcessing, APositionWithoutTempoPlaysAt120Bpm)
{
    auto plugin = loadFresh();
    playHead.setPlaying (true);
    playHead.clearBpm();

    const int segmentLength = ReferenceReverse::syncedLength (120.0f, 1.0f, (float) sampleRate);
    const auto input = testSignal (2, 2 * segmentLength + 100);
    const auto output = PluginHost::render (*plugin, playHead, input, blockSize);

    EXPECT_LT (maxDifference (output, ReferenceReverse { (float) sampleRate, segmentLength, 20000.0f }.wet (input)), tolerance);
}

TEST_F (HostProcessing, MonoLayoutProcessesOneChannel)
{
    auto plugin = loadFresh (juce::AudioChannelSet::mono());
    ASSERT_EQ (plugin->getTotalNumInputChannels(), 1);
    ASSERT_EQ (plugin->getTotalNumOutputChannels(), 1);
    PluginHost::setParameterText (parameter (*plugin, "Time BPM"), "1/8");

    playHead.setPlaying (true);
    playHead.setBpm (100.0);

    // At 100 BPM a beat lasts 0.6 s; an eighth is half a beat, 0.3 s, which is 14400 samples at 48
    // kHz.
    const int segmentLength = ReferenceReverse::syncedLength (100.0f, 0.5f, (float) sampleRate);
    ASSERT_EQ (segmentLength, 14400);
    // The 17 extra samples keep the input length off both the segment grid and the block grid.
    const auto input = testSignal (1, 3 * segmentLength + 17);
    const auto output = PluginHost::render (*plugin, playHead, input, blockSize);

    ASSERT_EQ (output.getNumChannels(), 1);
    EXPECT_LT (maxDifference (output, ReferenceReverse { (float) sampleRate, segmentLength, 20000.0f }.wet (input)), tolerance);
}

TEST_F (HostProcessing, BypassPassesTheInputThrough)
{
    auto plugin = loadFresh();
    PluginHost::setParameterText (*plugin->getBypassParameter(), "On");

    playHead.setPlaying (true);
    playHead.setBpm (120.0);
    const auto input = testSignal (2, 30000);
    const auto output = PluginHost::render (*plugin, playHead, input, blockSize);

    EXPECT_LT (maxDifference (output, input), tolerance);
}

TEST_F (HostProcessing, AutomationBetweenBlocksTakesEffectAtTheNextBlock)
{
    auto plugin = loadFresh();
    playHead.setPlaying (true);
    playHead.setBpm (120.0);

    const auto input = testSignal (2, 60 * blockSize);
    const auto slice = [&input] (int start, int length)
    {
        juce::AudioBuffer<float> part (input.getNumChannels(), length);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            part.copyFrom (channel, 0, input, channel, start, length);

        return part;
    };

    // Each half is 30 whole blocks (15360 samples), so the parameter change falls exactly between
    // two blocks.
    const auto firstHalf = slice (0, 30 * blockSize);
    const auto secondHalf = slice (30 * blockSize, 30 * blockSize);

    const auto wet = PluginHost::render (*plugin, playHead, firstHalf, blockSize);
    // 15360 samples is shorter than one 24000-sample segment, so the wet output is still silent
    // here and differs from the input by the input's own level.
    EXPECT_GT (maxDifference (wet, firstHalf), 0.1f);

    PluginHost::setParameterText (parameter (*plugin, "Mix"), "0");
    const auto dry = PluginHost::render (*plugin, playHead, secondHalf, blockSize);
    // identical rather than a tolerance: from the first block after the change, mix 0 must give
    // the exact dry signal.
    EXPECT_TRUE (identical (dry, secondHalf));
}
