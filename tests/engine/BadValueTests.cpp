/*
 * Feeds the reverse engine out-of-range division indices, tempi, sample rates, block sizes and
 * channel counts. Each test checks that the segment length stays put or stays within its bound,
 * that the record and playback buffers keep one shape, and that output stays finite. The default
 * preparation from EngineTestSupport gives a 24000-sample segment, a quarter note at 120 BPM and
 * 48000 Hz. Tests set engine fields directly and call updateSegmentLength, the same path the
 * allocation tests take from the audio thread.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace EngineTestSupport;

namespace
{
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    // Returns false at the first NaN or infinite sample in any channel.
    bool allFinite (const Signal& signal)
    {
        for (const auto& channel : signal)
            for (auto sample : channel)
                if (! std::isfinite (sample))
                    return false;

        return true;
    }

    // Record and playback buffers must always match in channel count and length; every test that
    // changes the length checks this.
    bool shapesAgree (const ReverseEngine& engine)
    {
        return engine.recordBuffer.getNumChannels() == engine.playbackBuffer.getNumChannels()
            && engine.recordBuffer.getNumSamples() == engine.playbackBuffer.getNumSamples();
    }
}

TEST (BadValues, DivisionIndexOutsideTheTableKeepsTheLength)
{
    // 20 is one past the last row, 19, "2 BARS"; the rest are far out of range or not finite.
    for (float index : { -1.0f, 20.0f, 1.0e9f, -1.0e9f, notANumber, infinity, -infinity })
    {
        ReverseEngine engine;
        prepareEngine (engine, {});
        runInBlocks (engine, noise (2, 30000), 512, 120.0f);
        engine.timeDivisionIndex = index;
        engine.updateSegmentLength();

        EXPECT_EQ (engine.recordBuffer.getNumSamples(), 24000) << index;
        EXPECT_TRUE (shapesAgree (engine));
        // The length is kept, but both buffers are still expected to come back cleared.
        EXPECT_TRUE (bufferIsZero (engine.recordBuffer) && bufferIsZero (engine.playbackBuffer)) << index;
        EXPECT_TRUE (allFinite (runInBlocks (engine, noise (2, 30000), 512, 120.0f))) << index;
    }

    // Truncation toward zero: just below 0 still indexes the first row.
    ReverseEngine engine;
    prepareEngine (engine, {});
    engine.currentBpm = 120.0f;
    // -0.5 truncates to 0, the first row, which at 120 BPM and 48000 Hz is 1000 samples.
    engine.timeDivisionIndex = -0.5f;
    engine.updateSegmentLength();
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 1000);
}

TEST (BadValues, TempoWithoutAUsableLengthKeepsTheLength)
{
    // 0 and negative tempi have a key: they restart, but give no synced length. Tempi without a
    // key (not a number, infinite, beyond int range) are ignored altogether.
    struct Case { float bpm; bool restarts; };
    // For a restart the position counts from the new samples only, 50000 % 24000 = 2000; for an
    // ignored tempo the 1000 earlier samples still count, 51000 % 24000 = 3000.
    const Case cases[] = { { 0.0f, true }, { -120.0f, true }, { notANumber, false }, { infinity, false },
                           { -infinity, false }, { 1.0e30f, false } };

    for (const auto& c : cases)
    {
        ReverseEngine engine;
        prepareEngine (engine, {});
        // 1000 samples at 120 BPM set the position to 1000 and the current tempo to 120.
        runInBlocks (engine, noise (2, 1000), 100, 120.0f);
        ASSERT_EQ (engine.position, 1000);

        const auto output = runInBlocks (engine, noise (2, 50000), 100, c.bpm);
        EXPECT_EQ (engine.recordBuffer.getNumSamples(), 24000) << c.bpm;
        EXPECT_TRUE (shapesAgree (engine));
        EXPECT_EQ (engine.position, c.restarts ? 50000 % 24000 : 51000 % 24000) << c.bpm;
        EXPECT_TRUE (allFinite (output)) << c.bpm;

        if (! c.restarts)
        {
            // An ignored tempo must not replace the last usable one.
            EXPECT_EQ (engine.currentBpm, 120.0f);
        }
    }
}

TEST (BadValues, ChannelsBeyondThePreparedCountAreLeftUnchanged)
{
    Settings settings;
    settings.channels = 1;
    ReverseEngine engine, mono;
    prepareEngine (engine, settings);
    prepareEngine (mono, settings);

    // Three channels go to an engine prepared for one, and the mono engine gets only channel 0.
    const auto input = noise (3, 60000);
    const auto output = runInBlocks (engine, input, 512, 120.0f);
    const auto monoOutput = runInBlocks (mono, Signal { input[0] }, 512, 120.0f);

    // Channel 0 must match the mono-only run, so the extra channels cannot affect it, and channels
    // 1 and 2 must pass through unchanged.
    EXPECT_EQ (output[0], monoOutput[0]);
    EXPECT_EQ (output[1], input[1]);
    EXPECT_EQ (output[2], input[2]);
}

TEST (BadValues, FewerChannelsThanPreparedRecordSilenceInTheRest)
{
    // Two stereo segments fill both buffers; then a segment of mono blocks: channel 1 of that
    // segment must replay as silence, not as whatever the buffers held before.
    ReverseEngine engine;
    prepareEngine (engine, {});
    // 48000 stereo samples fill two segments, so both buffers hold noise in channel 1 before the
    // mono segment.
    runInBlocks (engine, noise (2, 48000, 1), 512, 120.0f);
    runInBlocks (engine, noise (1, 24000, 2), 512, 120.0f);

    ASSERT_EQ (engine.position, 24000);
    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ (engine.recordBuffer.getSample (1, i), 0.0f) << i;

    // This stereo segment replays the mono one; from sample 4000 on, channel 1 must be almost
    // silent.
    const auto output = runInBlocks (engine, noise (2, 24000, 3), 512, 120.0f);
    float latePeak = 0.0f;

    for (size_t i = 4000; i < 24000; ++i)
        latePeak = juce::jmax (latePeak, std::abs (output[1][i]));

    EXPECT_LT (latePeak, 1.0e-6f); // only the decay of the filter state
    // Channel 0 must still carry the replayed mono signal.
    EXPECT_GT (std::abs (output[0][12000]), 0.0f);
}

TEST (BadValues, UnpreparedOrEmptyEnginesLeaveTheBlockUnchanged)
{
    struct Case { const char* name; bool prepare; juce::uint32 channels, blockSize; };
    const Case cases[] = { { "before prepare", false, 2, 512 },
                           { "no channels", true, 0, 512 },
                           { "no block size", true, 2, 0 } };

    for (const auto& c : cases)
    {
        ReverseEngine engine;

        if (c.prepare)
            engine.prepare ({ 48000.0, c.blockSize, c.channels });

        const auto input = noise (2, 1000);

        for (bool playing : { true, false })
        {
            // The block must come back unchanged whether the transport plays or not.
            EXPECT_TRUE (identical (runInBlocks (engine, input, 100, 120.0f, playing), input)) << c.name;
            EXPECT_TRUE (shapesAgree (engine)) << c.name;
        }
    }
}

TEST (BadValues, ABlockSizeOfZeroGetsALengthFromTheNextUpdate)
{
    ReverseEngine engine;
    // With a block size of 0 the buffers stay empty until updateSegmentLength gives them a length.
    engine.prepare ({ 48000.0, 0, 2 });
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 0);
    engine.updateSegmentLength();
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 35555);
    EXPECT_TRUE (shapesAgree (engine));
    EXPECT_TRUE (allFinite (runInBlocks (engine, noise (2, 80000), 4096, 120.0f)));
}

TEST (BadValues, HugeBlockSizeAndChannelCountsAreClampedNotWrapped)
{
    ReverseEngine engine;
    // As an int, 0xffffffff would wrap to -1; it is clamped to INT_MAX - 1, and the segment to
    // maximumSegmentSamples.
    engine.prepare ({ 48000.0, 0xffffffffu, 1 });
    EXPECT_EQ (engine.maximumBlockSize, std::numeric_limits<int>::max() - 1);
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), ReverseEngine::maximumSegmentSamples);
    EXPECT_TRUE (shapesAgree (engine));
}

TEST (SegmentBound, LengthsBeyondTheBoundKeepThePreviousLength)
{
    struct Case { double rate; float sync, index, bpm, freeMs; int expected; };
    // The bound at 48000 Hz is 24 s, 1152000 samples: "2 BARS" at 20 BPM is 8 beats of 3 s.
    // Lengths past it, negative or truncating to 0 keep the prepared 9600.
    const Case cases[] = {
        { 48000.0, 1.0f, 19.0f, 20.0f, 200.0f, 1152000 },    // "2 BARS" at 20 BPM: the bound itself
        { 48000.0, 1.0f, 19.0f, 19.99f, 200.0f, 9600 },      // just beyond: previous length
        { 48000.0, 1.0f, 13.0f, 2.0f, 200.0f, 9600 },        // a quarter at 2 BPM is 30 s
        { 48000.0, 1.0f, 13.0f, 2.5f, 200.0f, 1152000 },     // and at 2.5 BPM exactly 24 s
        { 48000.0, 0.0f, 13.0f, 120.0f, 24000.0f, 1152000 },
        { 48000.0, 0.0f, 13.0f, 120.0f, 24001.0f, 9600 },
        { 48000.0, 0.0f, 13.0f, 120.0f, 1.0e12f, 9600 },     // beyond 2^31 samples
        { 48000.0, 0.0f, 13.0f, 120.0f, -200.0f, 9600 },
        { 48000.0, 0.0f, 13.0f, 120.0f, 0.01f, 9600 },       // truncates to 0
    };

    for (const auto& c : cases)
    {
        ReverseEngine engine;
        Settings settings;
        settings.sampleRate = c.rate;
        settings.channels = 1;
        settings.sync = 0.0f;
        prepareEngine (engine, settings);
        // With sync off and the default free time, the prepared length is 9600, 0.2 s at 48000 Hz.
        ASSERT_EQ (engine.recordBuffer.getNumSamples(), 9600);

        engine.currentBpm = c.bpm;
        engine.syncValue = c.sync;
        engine.timeDivisionIndex = c.index;
        engine.timeFreeMs = c.freeMs;
        engine.updateSegmentLength();
        EXPECT_EQ (engine.recordBuffer.getNumSamples(), c.expected)
            << c.bpm << " " << c.freeMs;
        EXPECT_TRUE (shapesAgree (engine));
    }
}

TEST (SegmentBound, LimitFollowsTheSampleRateUpToAnAbsoluteCap)
{
    // The limit is 24 s of samples (48000 x 24 = 1152000, 44100 x 24 = 1058400), capped at
    // 9216000, which 384000 Hz reaches. Zero, negative and NaN rates give 0, and infinity gives
    // the cap.
    EXPECT_EQ (ReverseEngine::segmentLimitFor (48000.0f), 1152000);
    EXPECT_EQ (ReverseEngine::segmentLimitFor (44100.0f), 1058400);
    EXPECT_EQ (ReverseEngine::segmentLimitFor (384000.0f), 9216000);
    EXPECT_EQ (ReverseEngine::segmentLimitFor (768000.0f), 9216000);
    EXPECT_EQ (ReverseEngine::segmentLimitFor (0.0f), 0);
    EXPECT_EQ (ReverseEngine::segmentLimitFor (-48000.0f), 0);
    EXPECT_EQ (ReverseEngine::segmentLimitFor (notANumber), 0);
    EXPECT_EQ (ReverseEngine::segmentLimitFor (infinity), 9216000);
}

TEST (SegmentBound, NeverBeyondTheStoragePrepareReserved)
{
    // A sample rate written without a prepare must not make a length the reserve cannot hold.
    ReverseEngine engine;
    prepareEngine (engine, {});
    // At this rate "2 BARS" at 20 BPM would come to 9216000 samples, but the length must stay at
    // 35555, within what prepare reserved at 48000 Hz.
    engine.sampleRate = 384000.0f;
    engine.currentBpm = 20.0f;
    engine.timeDivisionIndex = 19.0f;
    engine.updateSegmentLength();
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 35555);
    EXPECT_TRUE (shapesAgree (engine));
}
