/*
 * Checks processBlock's output against a ReverseEngine driven directly with the same parameter
 * values and input, and checks the cases where the input must pass through unchanged.
 * ReferenceEngine sets up its engine from the processor's raw parameter values. The
 * BlockProcessing fixture pairs one processor with a TestPlayHead attached in SetUp. Each
 * comparison runs the reference on a copy of a block before the processor sees the block; both
 * engines keep state between blocks, so blocks must reach both in the same order. Comparisons are
 * exact float equality, so the processor's mixing arithmetic must give bit-identical results.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace ProcessorTestSupport;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** An engine fed exactly as the processor feeds its own: the wet signal to compare with. */
struct ReferenceEngine
{
    explicit ReferenceEngine (QMVantrelReverseEffectAudioProcessor& processor, int channels = 2)
    {
        // Prepared with the test's sample rate and block size, whatever the processor was prepared
        // with.
        engine.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) channels });
        engine.timeFreeMs = rawValue (processor, ParameterIds::timeFree);
        // Segment length is recomputed after each of the three time settings; filter and mix are
        // set without it.
        engine.updateSegmentLength();
        engine.timeDivisionIndex = rawValue (processor, ParameterIds::timeBpm);
        engine.updateSegmentLength();
        engine.syncValue = rawValue (processor, ParameterIds::sync);
        engine.updateSegmentLength();
        engine.filterFrequency = rawValue (processor, ParameterIds::filter);
        engine.mixPercent = rawValue (processor, ParameterIds::mix);
    }

    juce::AudioBuffer<float> wetOf (const juce::AudioBuffer<float>& input, float bpm, bool isPlaying)
    {
        juce::AudioBuffer<float> wet;
        // Works on a copy, so the caller's block stays intact for the processor.
        wet.makeCopyOf (input);
        // Moves the reference engine's state on by this block, so calls must follow the same
        // sequence of blocks that the processor gets.
        engine.process (wet, bpm, isPlaying);
        return wet;
    }

    ReverseEngine engine;
};

struct BlockProcessing : public ::testing::Test
{
    void SetUp() override
    {
        processor.setPlayHead (&playHead);
    }

    void prepare()
    {
        processor.prepareToPlay (sampleRate, blockSize);
    }

    /** Processes several signal blocks, so that the reversed segments carry audio. */
    void expectOutputIsMix (float mixPercent, int numBlocks)
    {
        setParameter (processor, ParameterIds::mix, mixPercent);
        setParameter (processor, ParameterIds::timeBpm, 0.0f); // 1000 samples at 120 BPM
        prepare();
        ReferenceEngine reference (processor);
        // The factor comes from the stored raw value rather than the requested one, so a mix such
        // as 33.33 is used as the processor holds it.
        const auto m = rawValue (processor, ParameterIds::mix) / 100.0f;

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            // fillSignal gets the block's starting sample count, b * blockSize, so every block is
            // filled for its own place in the stream.
            fillSignal (block, b * blockSize);
            const auto wet = reference.wetOf (block, 120.0f, true);
            juce::AudioBuffer<float> dry;
            dry.makeCopyOf (block);

            processBlock (processor, block);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto d = dry.getSample (channel, i);
                    const auto w = wet.getSample (channel, i);
                    // With mix 50, m is 0.5, so a dry 0.2 and a wet -0.4 must give exactly the
                    // float that 0.5 * 0.2 + 0.5 * -0.4 yields, not just something close to -0.1.
                    ASSERT_EQ (block.getSample (channel, i), (1.0f - m) * d + m * w)
                        << "mix " << mixPercent << " block " << b << " channel " << channel << " sample " << i;
                }
        }
    }

    QMVantrelReverseEffectAudioProcessor processor;
    TestPlayHead playHead;
};
}

TEST_F (BlockProcessing, OutputIsTheMixOfDryAndEngineSignal)
{
    // Six blocks give 3072 samples, enough for several 1000-sample segments at the reference's 120
    // BPM.
    for (const auto mix : { 100.0f, 50.0f, 0.0f, 33.33f })
        expectOutputIsMix (mix, 6);
}

TEST_F (BlockProcessing, MixZeroPassesTheInputExactlyWhilePlaying)
{
    setParameter (processor, ParameterIds::mix, 0.0f);
    setParameter (processor, ParameterIds::timeBpm, 0.0f);
    prepare();

    for (int b = 0; b < 4; ++b)
    {
        juce::AudioBuffer<float> block (2, blockSize), input;
        fillSignal (block, b * blockSize);
        input.makeCopyOf (block);
        processBlock (processor, block);

        // Mix 0 must return the input bit for bit, even while the transport plays and the engine
        // runs.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (block.getSample (channel, i), input.getSample (channel, i));
    }
}

TEST_F (BlockProcessing, WithoutAPlayingTransportTheInputPassesUnchanged)
{
    struct Case { const char* what; bool attachPlayHead; bool hasPosition; bool isPlaying; float mix; };
    // Covers a stopped transport, no play head, and a play head without position, each at several
    // mix values.
    const Case cases[] = {
        { "stopped", true, true, false, 0.0f },   { "stopped", true, true, false, 50.0f },
        { "stopped", true, true, false, 100.0f }, { "no play head", false, true, true, 0.0f },
        { "no play head", false, true, true, 50.0f }, { "no play head", false, true, true, 100.0f },
        { "no position", true, false, true, 50.0f }, { "no position", true, false, true, 100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + " mix " + juce::String (c.mix));
        // A fresh processor and play head for each case, so no engine state from an earlier case
        // carries over.
        QMVantrelReverseEffectAudioProcessor fresh;
        TestPlayHead head;
        head.hasPosition = c.hasPosition;
        head.isPlaying = c.isPlaying;
        fresh.setPlayHead (c.attachPlayHead ? &head : nullptr);
        setParameter (fresh, ParameterIds::mix, c.mix);
        fresh.prepareToPlay (sampleRate, blockSize);

        for (int b = 0; b < 3; ++b)
        {
            juce::AudioBuffer<float> block (2, blockSize), input;
            fillSignal (block, b * blockSize);
            input.makeCopyOf (block);
            processBlock (fresh, block);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (block.getSample (channel, i), input.getSample (channel, i));
        }

        // The engine was told the transport is stopped: it holds no recorded audio.
        EXPECT_EQ (fresh.reverseEngine.position, 0);
        EXPECT_EQ (fresh.reverseEngine.currentBpm, 81.0f);
    }
}

TEST_F (BlockProcessing, HostTempoReachesTheEngineAsTheNearestFloat)
{
    struct Case { std::optional<double> hostBpm; float engineBpm; };
    // 120.000001 has 120.0f as its nearest float; a play head without tempo must reach the engine
    // as 120.
    const Case cases[] = { { 120.000001, 120.0f }, { 128.5, 128.5f }, { std::nullopt, 120.0f },
                           { 60.0, 60.0f }, { 174.3, 174.3f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.engineBpm);
        playHead.bpm = c.hostBpm;
        playHead.isPlaying = true;
        // prepare() runs again for each case, and one 512-sample block must then leave the engine
        // position at exactly blockSize.
        prepare();

        juce::AudioBuffer<float> block (2, blockSize);
        fillSignal (block);
        processBlock (processor, block);

        EXPECT_EQ (processor.reverseEngine.currentBpm, c.engineBpm);
        EXPECT_EQ (processor.reverseEngine.position, blockSize) << "the transport plays";
    }
}

TEST_F (BlockProcessing, EmptyBlockMovesNothing)
{
    prepare();
    juce::AudioBuffer<float> block (2, blockSize);
    fillSignal (block);
    processBlock (processor, block);
    const auto position = processor.reverseEngine.position;

    // Zero-length blocks with two, one or no channels must leave the engine position where the
    // full block put it.
    for (const auto channels : { 2, 1, 0 })
    {
        juce::AudioBuffer<float> empty (channels, 0);
        processBlock (processor, empty);
        EXPECT_EQ (processor.reverseEngine.position, position);
    }
}

TEST_F (BlockProcessing, MixChangeBetweenBlocksTakesEffectAtTheNextBlock)
{
    setParameter (processor, ParameterIds::timeBpm, 0.0f);
    prepare();
    ReferenceEngine reference (processor);

    for (int b = 0; b < 4; ++b)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        fillSignal (block, b * blockSize);
        const auto wet = reference.wetOf (block, 120.0f, true);
        processBlock (processor, block);

        // Only the mix's default value and timeBpm were set, so the right channel must equal the
        // reference wet signal exactly.
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (block.getSample (1, i), wet.getSample (1, i));
    }

    // The mix changes between blocks, and the very next block must already be the untouched input.
    setParameter (processor, ParameterIds::mix, 0.0f);
    juce::AudioBuffer<float> block (2, blockSize), input;
    fillSignal (block, 4 * blockSize);
    input.makeCopyOf (block);
    processBlock (processor, block);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (block.getSample (channel, i), input.getSample (channel, i));
}

TEST_F (BlockProcessing, LongerBlocksThanAnnouncedGiveTheSameSignal)
{
    setParameter (processor, ParameterIds::timeBpm, 0.0f);
    setParameter (processor, ParameterIds::mix, 50.0f);
    prepare();
    ReferenceEngine reference (processor);

    // 2.5 announced blocks at once, then an ordinary one.
    for (const auto length : { 5 * blockSize / 2, blockSize, 3 * blockSize + 7 })
    {
        juce::AudioBuffer<float> block (2, length), expected;
        fillSignal (block, length);
        expected.makeCopyOf (block);

        // The reference engine takes the long block whole: cutting it must not change the signal.
        const auto wet = reference.wetOf (block, 120.0f, true);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                expected.setSample (channel, i, 0.5f * block.getSample (channel, i) + 0.5f * wet.getSample (channel, i));

        processBlock (processor, block);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (block.getSample (channel, i), expected.getSample (channel, i)) << length << " " << i;
    }
}

TEST_F (BlockProcessing, AbsurdTempoAndInputKeepTheOutputFinite)
{
    setParameter (processor, ParameterIds::mix, 50.0f);
    prepare();

    const double tempos[] = { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(), 1.0e9, 1.0e300,
                              -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                              1.0e-30, 120.0, 20.0 };

    // One processor runs through all the tempos in order, so each tempo starts from the state the
    // previous one left, and the list ends with ordinary tempos.
    for (const auto tempo : tempos)
    {
        SCOPED_TRACE (tempo);
        playHead.bpm = tempo;

        for (int b = 0; b < 3; ++b)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            fillSignal (block, b * blockSize);
            processBlock (processor, block);
            ASSERT_TRUE (allFinite (block));
        }
    }
}

namespace
{
/** Accepts any layout, to reach the path where the layout has more outputs than inputs. */
struct AnyLayoutProcessor final : public QMVantrelReverseEffectAudioProcessor
{
    // Returning true lets setBusesLayout accept the one-input, two-output layout below.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
}

TEST (BlockChannels, OutputsWithoutInputAreClearedAndShortBlocksAreSafe)
{
    AnyLayoutProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize), input;
    fillSignal (block);
    input.makeCopyOf (block);
    processBlock (processor, block); // no play head: passes through

    for (int i = 0; i < blockSize; ++i)
    {
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
        // Output channel 1 has no input to come from and must be silent.
        ASSERT_EQ (block.getSample (1, i), 0.0f);
    }

    // Fewer channels than the layout's outputs: only what exists is touched.
    juce::AudioBuffer<float> narrow (1, blockSize);
    fillSignal (narrow);
    // A 1-channel buffer against a 2-output layout must stay finite; the 0-channel block after it
    // only has to return.
    processBlock (processor, narrow);
    EXPECT_TRUE (allFinite (narrow));

    juce::AudioBuffer<float> none (0, blockSize);
    processBlock (processor, none);
}

TEST (BlockChannels, UnpreparedProcessorLeavesTheBlockAlone)
{
    QMVantrelReverseEffectAudioProcessor processor;
    juce::AudioBuffer<float> block (2, blockSize), input;
    fillSignal (block);
    input.makeCopyOf (block);
    // prepareToPlay was never called, so processBlock must return the block unchanged.
    processBlock (processor, block);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (block.getSample (channel, i), input.getSample (channel, i));
}

TEST (UnannouncedBlockSize, BlocksAreProcessedAsAfterAnAnnouncedSize)
{
    // Every block length of the stream, from a single sample to several times a common size.
    const int lengths[] = { 1, 7, 256, 512, 513, 1000, 4096, 64, 2048, 3, 480 };

    // Builds a fresh processor, prepares it with the given size, and feeds it the same stream,
    // appending each block's channel 0 and then channel 1 samples.
    const auto render = [&lengths] (int announced, float mix)
    {
        QMVantrelReverseEffectAudioProcessor processor;
        TestPlayHead playHead;
        processor.setPlayHead (&playHead);
        setParameter (processor, ParameterIds::timeBpm, 0.0f); // 1000 samples at 120 BPM
        setParameter (processor, ParameterIds::mix, mix);
        processor.prepareToPlay (sampleRate, announced);

        std::vector<float> output;
        int offset = 0;

        for (const auto length : lengths)
        {
            juce::AudioBuffer<float> block (2, length);
            fillSignal (block, offset);
            processBlock (processor, block);
            // Carries the stream position on, so the next block is filled for where this one
            // ended.
            offset += length;

            for (int channel = 0; channel < 2; ++channel)
                output.insert (output.end(), block.getReadPointer (channel), block.getReadPointer (channel) + length);
        }

        return output;
    };

    for (const auto mix : { 100.0f, 50.0f })
    {
        // The stream rendered after announcing 256 is the result that every other announced size
        // must match sample for sample.
        const auto expected = render (256, mix);
        const auto dry = render (256, 0.0f);
        ASSERT_NE (expected, dry) << "the stream is long enough to carry reversed audio";

        // Announced sizes of 0, -1, INT_MIN, 1 and 4096 must all give the same samples as 256.
        for (const auto announced : { 0, -1, std::numeric_limits<int>::min(), 1, 4096 })
        {
            SCOPED_TRACE ("announced " + juce::String (announced) + ", mix " + juce::String (mix));
            const auto output = render (announced, mix);
            ASSERT_EQ (output.size(), expected.size());

            for (size_t i = 0; i < output.size(); ++i)
                ASSERT_EQ (output[i], expected[i]) << "sample " << i;
        }
    }
}
