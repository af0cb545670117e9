/*
 * Checks how the processor feeds its ReverseEngine: the engine keeps its own copies of the
 * parameter values, which it takes only in prepareToPlay and at the start of a processBlock that
 * follows a change. Tests read the engine's fields directly and use the shared helpers to set
 * parameters in their own units, fill blocks with a repeatable signal and run one block at a time.
 * The PlayingProcessor fixture supplies a prepared stereo processor at 48 kHz with a playing 120
 * BPM play head. A restart shows as the engine position falling back to one block after that block
 * runs, instead of growing by a block.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ProcessorTestSupport;

namespace
{
// The five parameter copies the engine keeps, gathered so a whole set can be snapshotted or
// compared at once.
struct EngineValues
{
    float timeFreeMs, timeDivisionIndex, syncValue, filterFrequency, mixPercent;
};

// Snapshots the engine's current values; used to show that a pending change left them untouched.
EngineValues engineValues (const ReverseEngine& engine)
{
    return { engine.timeFreeMs, engine.timeDivisionIndex, engine.syncValue, engine.filterFrequency, engine.mixPercent };
}

// Exact equality is used: the engine is expected to hold the same floats that were set, with no
// rounding.
void expectEngineHolds (const ReverseEngine& engine, const EngineValues& expected)
{
    EXPECT_EQ (engine.timeFreeMs, expected.timeFreeMs);
    EXPECT_EQ (engine.timeDivisionIndex, expected.timeDivisionIndex);
    EXPECT_EQ (engine.syncValue, expected.syncValue);
    EXPECT_EQ (engine.filterFrequency, expected.filterFrequency);
    EXPECT_EQ (engine.mixPercent, expected.mixPercent);
}

// The parameter defaults in engine units: 200 ms free time, division index 13, sync on, filter
// fully open at 20000 Hz and mix at 100 percent; ParameterSetTests checks the same defaults on the
// parameter side.
constexpr EngineValues defaults { 200.0f, 13.0f, 1.0f, 20000.0f, 100.0f };

/** A prepared stereo processor at 48 kHz with a playing play head at 120 BPM. */
struct PlayingProcessor : public ::testing::Test
{
    static constexpr int blockSize = 256;

    void SetUp() override
    {
        // Attached before prepareToPlay so every block in a test reads this play head.
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (48000.0, blockSize);
    }

    // Every call uses a fresh buffer with the same signal from sample 0, so only the engine's
    // state differs between blocks.
    void processOneBlock()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        fillSignal (block);
        processBlock (processor, block);
    }

    QMVantrelReverseEffectAudioProcessor processor;
    TestPlayHead playHead;
};
}

TEST (EngineFeed, NewProcessorsEngineHoldsTheDefaultsUnprepared)
{
    QMVantrelReverseEffectAudioProcessor processor;
    expectEngineHolds (processor.reverseEngine, defaults);
    // Unprepared, the engine has no channels, no block size and an empty record buffer.
    EXPECT_EQ (processor.reverseEngine.numChannels, 0);
    EXPECT_EQ (processor.reverseEngine.maximumBlockSize, 0);
    EXPECT_EQ (processor.reverseEngine.recordBuffer.getNumSamples(), 0);
}

TEST (EngineFeed, BusesAreOneStereoInputAndOutput)
{
    QMVantrelReverseEffectAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST (EngineFeed, PrepareSetsTheEngineUpForTheLayout)
{
    struct Case { juce::AudioChannelSet layout; double sampleRate; int blockSize; int channels; };
    // Covers mono and stereo at three rates, including a block size of 1, to check that channel
    // count, rate and block size are copied through and that position starts at 0.
    const Case cases[] = { { juce::AudioChannelSet::mono(), 44100.0, 512, 1 },
                           { juce::AudioChannelSet::stereo(), 48000.0, 256, 2 },
                           { juce::AudioChannelSet::stereo(), 96000.0, 1, 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        QMVantrelReverseEffectAudioProcessor processor;
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.layout);
        layout.outputBuses.add (c.layout);
        ASSERT_TRUE (processor.setBusesLayout (layout));

        processor.prepareToPlay (c.sampleRate, c.blockSize);

        const auto& engine = processor.reverseEngine;
        EXPECT_EQ (engine.numChannels, c.channels);
        // The engine stores its rate as float, so the expected value is cast the same way.
        EXPECT_EQ (engine.sampleRate, (float) c.sampleRate);
        EXPECT_EQ (engine.maximumBlockSize, c.blockSize);
        EXPECT_EQ (engine.recordBuffer.getNumChannels(), c.channels);
        EXPECT_EQ (engine.position, 0);
        // Preparing leaves the default values in place when nothing was set.
        expectEngineHolds (engine, defaults);
    }
}

TEST (EngineFeed, ChangesBeforePrepareReachTheEngineAtPrepare)
{
    QMVantrelReverseEffectAudioProcessor processor;
    setParameter (processor, ParameterIds::timeFree, 750.0f);
    setParameter (processor, ParameterIds::timeBpm, 4.0f);
    setParameter (processor, ParameterIds::sync, 0.0f);
    setParameter (processor, ParameterIds::filter, 1000.0f);
    setParameter (processor, ParameterIds::mix, 25.0f);

    // Nothing touches the engine outside prepareToPlay and the audio thread.
    expectEngineHolds (processor.reverseEngine, defaults);

    processor.prepareToPlay (48000.0, 128);
    // Prepare copies every current value in one step.
    expectEngineHolds (processor.reverseEngine, { 750.0f, 4.0f, 0.0f, 1000.0f, 25.0f });
    // With sync off the record buffer holds the free time: 750 ms at 48000 Hz is 0.75 × 48000 =
    // 36000 samples, set up before any block runs.
    EXPECT_EQ (processor.reverseEngine.recordBuffer.getNumSamples(), 36000);
}

TEST_F (PlayingProcessor, AnyParameterChangeRestartsTheCycleAtTheNextBlock)
{
    struct Case { const juce::String& id; float value; };
    // One case per parameter, each moved away from its default, so any single one of them must
    // trigger the restart.
    const Case cases[] = { { ParameterIds::timeFree, 300.0f }, { ParameterIds::timeBpm, 0.0f },
                           { ParameterIds::sync, 0.0f }, { ParameterIds::filter, 5000.0f },
                           { ParameterIds::mix, 40.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Re-preparing puts position back at 0, so every case begins from a fresh cycle.
        processor.prepareToPlay (48000.0, blockSize);
        processOneBlock();
        processOneBlock();
        // Two blocks without a change leave position at 512 samples, the baseline the restart is
        // measured against.
        ASSERT_EQ (processor.reverseEngine.position, 2 * blockSize);

        const auto before = engineValues (processor.reverseEngine);
        setParameter (processor, c.id, c.value);

        // The change waits for the next block; the engine is untouched meanwhile.
        expectEngineHolds (processor.reverseEngine, before);
        EXPECT_EQ (processor.reverseEngine.position, 2 * blockSize);

        processOneBlock();
        // Position is 256, not 768: the cycle restarted at the start of this block and then
        // advanced by it.
        EXPECT_EQ (processor.reverseEngine.position, blockSize);
        // After the restart every engine field equals the stored raw value, not only the one that
        // changed.
        EXPECT_EQ (engineValues (processor.reverseEngine).timeFreeMs, rawValue (processor, ParameterIds::timeFree));
        EXPECT_EQ (engineValues (processor.reverseEngine).timeDivisionIndex, rawValue (processor, ParameterIds::timeBpm));
        EXPECT_EQ (engineValues (processor.reverseEngine).syncValue, rawValue (processor, ParameterIds::sync));
        EXPECT_EQ (engineValues (processor.reverseEngine).filterFrequency, rawValue (processor, ParameterIds::filter));
        EXPECT_EQ (engineValues (processor.reverseEngine).mixPercent, rawValue (processor, ParameterIds::mix));

        // No further restart without a further change.
        processOneBlock();
        EXPECT_EQ (processor.reverseEngine.position, 2 * blockSize);

        // Puts the parameter back at its default, converting the normalised default to its own
        // units, so the next case starts from the defaults.
        setParameter (processor, c.id, processor.valueTreeState.getParameter (c.id)->convertFrom0to1 (
                                           processor.valueTreeState.getParameter (c.id)->getDefaultValue()));
    }
}

TEST_F (PlayingProcessor, SeveralChangesBetweenBlocksGiveOneRestartWithTheLatestValues)
{
    processOneBlock();
    processOneBlock();

    // Five changes to three parameters; only the last value of each is expected to reach the
    // engine, with a single restart.
    setParameter (processor, ParameterIds::mix, 30.0f);
    setParameter (processor, ParameterIds::timeFree, 300.0f);
    setParameter (processor, ParameterIds::mix, 60.0f);
    setParameter (processor, ParameterIds::sync, 0.0f);
    setParameter (processor, ParameterIds::timeFree, 400.0f);

    processOneBlock();
    // One restart, so position is just this block's 256 samples.
    EXPECT_EQ (processor.reverseEngine.position, blockSize);
    expectEngineHolds (processor.reverseEngine, { 400.0f, 13.0f, 0.0f, 20000.0f, 60.0f });
    // 400 ms at 48000 Hz is 19200 samples: the buffer is sized from the latest free time because
    // sync is off.
    EXPECT_EQ (processor.reverseEngine.recordBuffer.getNumSamples(), 19200);
}

TEST_F (PlayingProcessor, SecondPrepareRestartsAndReleaseChangesNothing)
{
    processOneBlock();
    setParameter (processor, ParameterIds::mix, 10.0f);
    // releaseResources is expected to leave both the engine values and the pending change alone,
    // so the next block still restarts.
    processor.releaseResources();
    processOneBlock();
    EXPECT_EQ (processor.reverseEngine.mixPercent, 10.0f);
    EXPECT_EQ (processor.reverseEngine.position, blockSize);

    // A new prepare resets position and takes the new rate and block size, while the engine keeps
    // the mix it already holds.
    processor.prepareToPlay (96000.0, 64);
    EXPECT_EQ (processor.reverseEngine.position, 0);
    EXPECT_EQ (processor.reverseEngine.sampleRate, 96000.0f);
    EXPECT_EQ (processor.reverseEngine.maximumBlockSize, 64);
    EXPECT_EQ (processor.reverseEngine.mixPercent, 10.0f);
}

namespace
{
/** A play head that changes a parameter while the processor asks it for the position, that is,
    on the audio thread in the middle of a block, as a host delivering automation may. */
struct ChangingPlayHead final : public juce::AudioPlayHead
{
    // Runs the pending change at most once, on the first position request, then clears it so later
    // calls only report the position.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (change)
        {
            change();
            change = nullptr;
        }

        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        return info;
    }

    // Mutable because getPosition is const yet must clear the change after running it.
    mutable std::function<void()> change;
};
}

TEST (EngineFeed, ChangeDuringABlockWaitsForTheNextBlock)
{
    QMVantrelReverseEffectAudioProcessor processor;
    ChangingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> block (2, 256);
    fillSignal (block);
    // A first block with no change, so position reaches 256.
    processBlock (processor, block);

    playHead.change = [&processor]
    {
        setParameter (processor, ParameterIds::mix, 0.0f);
        setParameter (processor, ParameterIds::timeFree, 900.0f);
    };

    juce::AudioBuffer<float> input;
    // The offset continues the signal where the first block ended.
    fillSignal (block, 256);
    processBlock (processor, block);
    // The change landed mid-block after the engine took its values, so this block still runs with
    // mix 100 and 200 ms, and position keeps growing to 512.
    EXPECT_EQ (processor.reverseEngine.mixPercent, 100.0f);
    EXPECT_EQ (processor.reverseEngine.timeFreeMs, 200.0f);
    EXPECT_EQ (processor.reverseEngine.position, 512);

    fillSignal (block, 512);
    // Keeps the unprocessed input for comparison, since processBlock works in place.
    input.makeCopyOf (block);
    processBlock (processor, block);
    // The change is applied at the start of the third block, which restarts the cycle.
    EXPECT_EQ (processor.reverseEngine.mixPercent, 0.0f);
    EXPECT_EQ (processor.reverseEngine.timeFreeMs, 900.0f);
    EXPECT_EQ (processor.reverseEngine.position, 256);

    // With mix at 0 the output is expected to match the input exactly on channel 0, sample by
    // sample.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
}
