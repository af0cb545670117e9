/*
 * Checks ReverseEngine's fields directly: its built-in values, its 20-entry division table, how
 * updateSegmentLength turns sync, division, tempo and free time into a buffer length and a fade
 * length, and what prepare resets. The order matters. prepare sizes both buffers to the block,
 * then updateSegmentLength resizes them to the segment length. Lengths are checked as exact sample
 * counts, so the tests pin down both the single-precision arithmetic and the truncation toward
 * zero.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace EngineTestSupport;

TEST (ReverseEngine, NewEngineHoldsBuiltInValues)
{
    ReverseEngine engine;
    EXPECT_EQ (engine.sampleRate, 44100.0f);
    EXPECT_EQ (engine.maximumBlockSize, 0);
    EXPECT_EQ (engine.numChannels, 0);
    EXPECT_EQ (engine.currentBpm, 81.0f);
    EXPECT_EQ (engine.timeFreeMs, 200.0f);
    // Index 13 is "1/4" in the division table, so a new engine is synced to one beat.
    EXPECT_EQ (engine.timeDivisionIndex, 13.0f);
    EXPECT_EQ (engine.syncValue, 1.0f);
    EXPECT_EQ (engine.filterFrequency, 20000.0f);
    EXPECT_EQ (engine.mixPercent, 100.0f);
    EXPECT_EQ (engine.fadeTimeMs, 10.0f);
    EXPECT_EQ (engine.position, 0);
    EXPECT_EQ (engine.fadeLengthSamples, 0);
    EXPECT_EQ (engine.recordBuffer.getNumChannels(), 0);
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 0);
    EXPECT_EQ (engine.playbackBuffer.getNumChannels(), 0);
    EXPECT_EQ (engine.playbackBuffer.getNumSamples(), 0);
}

TEST (ReverseEngine, DivisionTableHoldsNamesAndNearestFloatBeats)
{
    const ReverseEngine engine;
    const std::pair<const char*, double> expected[] = {
        { "1/64 T", 1.0 / 24 }, { "1/64", 1.0 / 16 }, { "1/64 D", 3.0 / 32 },
        { "1/32 T", 1.0 / 12 }, { "1/32", 1.0 / 8 },  { "1/32 D", 3.0 / 16 },
        { "1/16 T", 1.0 / 6 },  { "1/16", 1.0 / 4 },  { "1/16 D", 3.0 / 8 },
        { "1/8 T", 1.0 / 3 },   { "1/8", 1.0 / 2 },   { "1/8 D", 3.0 / 4 },
        { "1/4 T", 2.0 / 3 },   { "1/4", 1.0 },       { "1/4 D", 3.0 / 2 },
        { "1/2 T", 4.0 / 3 },   { "1/2", 2.0 },       { "1/2 D", 3.0 },
        { "1 BAR", 4.0 },       { "2 BARS", 8.0 } };

    for (size_t i = 0; i < 20; ++i)
    {
        EXPECT_EQ (engine.divisionNames[i], expected[i].first) << i;
        // Each beat count is compared with the double rounded to the nearest float, so the table
        // must hold exactly those floats.
        EXPECT_EQ (engine.divisionBeats[i], (float) expected[i].second) << i;
    }

    EXPECT_EQ (engine.divisionBeats[0], 0.041666668f);
    EXPECT_EQ (engine.divisionBeats[9], 0.33333334f);
}

TEST (ReverseEngine, UpdateBeforePrepareSizesNothing)
{
    ReverseEngine engine;
    engine.position = 17;
    // Without prepare the buffers keep zero channels. The call still resets position and derives
    // the fade from the built-in 44100 rate: 10 ms gives 441 samples.
    engine.updateSegmentLength();
    EXPECT_EQ (engine.recordBuffer.getNumChannels(), 0);
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 0);
    EXPECT_EQ (engine.position, 0);
    EXPECT_EQ (engine.fadeLengthSamples, 441);
}

TEST (ReverseEngine, PrepareSizesBuffersToTheBlockUntilALengthIsComputed)
{
    ReverseEngine engine;
    engine.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (engine.sampleRate, 48000.0f);
    EXPECT_EQ (engine.maximumBlockSize, 512);
    EXPECT_EQ (engine.numChannels, 2);

    for (auto* buffer : { &engine.recordBuffer, &engine.playbackBuffer })
    {
        EXPECT_EQ (buffer->getNumChannels(), 2);
        EXPECT_EQ (buffer->getNumSamples(), 512);
        EXPECT_TRUE (bufferIsZero (*buffer));
    }

    // The built-in values: synced "1/4" at 81 BPM.
    engine.updateSegmentLength();
    // 60 / 81 * 48000 = 35555.5..., truncated to 35555. The fade is 10 ms at 48000, which is 480
    // samples.
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 35555);
    EXPECT_EQ (engine.playbackBuffer.getNumSamples(), 35555);
    EXPECT_EQ (engine.playbackBuffer.getNumChannels(), 2);
    EXPECT_EQ (engine.fadeLengthSamples, 480);
}

TEST (ReverseEngine, SyncedLengthsFollowTheTableAt120Bpm)
{
    // At 120 BPM a beat lasts half a second, so index 0 (1/24 beat) at 48000 gives 1000 samples.
    // At 44100 the same division gives 918.75, truncated to 918.
    const int at48k[] = { 1000, 1500, 2250, 2000, 3000, 4500, 4000, 6000, 9000, 8000,
                          12000, 18000, 16000, 24000, 36000, 32000, 48000, 72000, 96000, 192000 };
    const int at44k1[] = { 918, 1378, 2067, 1837, 2756, 4134, 3675, 5512, 8268, 7350,
                           11025, 16537, 14700, 22050, 33075, 29400, 44100, 66150, 88200, 176400 };

    for (const auto& [rate, lengths] : { std::pair { 48000.0, at48k }, std::pair { 44100.0, at44k1 } })
    {
        ReverseEngine engine;
        engine.prepare ({ rate, 512, 2 });
        engine.currentBpm = 120.0f;

        for (int index = 0; index < 20; ++index)
        {
            engine.timeDivisionIndex = (float) index;
            engine.updateSegmentLength();
            EXPECT_EQ (engine.recordBuffer.getNumSamples(), lengths[index]) << rate << " index " << index;
            EXPECT_EQ (engine.playbackBuffer.getNumSamples(), lengths[index]) << rate << " index " << index;
        }
    }
}

TEST (ReverseEngine, LengthsAreComputedInSinglePrecisionAndTruncated)
{
    struct Case { double rate; float sync; float index; float bpm; float freeMs; int expected; };
    // Worked rows: free 200 ms at 44100 gives 8820. Sync 0.51 counts as synced, so "1/4" at 120
    // BPM gives 24000. Index 0 at 126 BPM and 44100 gives 2646000 / 3024 = 875. The 19.99 index is
    // cut to 19, "2 BARS", which is 4 s or 192000 samples.
    const Case cases[] = {
        { 48000.0, 1.0f, 17.0f, 100.0f, 200.0f, 86400 },   // "1/2 D": 86399 in double precision
        { 48000.0, 1.0f, 13.0f, 81.0f, 200.0f, 35555 },    // built-in values
        { 44100.0, 0.0f, 13.0f, 120.0f, 200.0f, 8820 },
        { 48000.0, 0.0f, 13.0f, 120.0f, 20.0f, 960 },
        { 48000.0, 0.0f, 13.0f, 120.0f, 2000.0f, 96000 },
        { 48000.0, 0.5f, 13.0f, 120.0f, 20.0f, 960 },      // 0.5 itself means free
        { 48000.0, 0.51f, 13.0f, 120.0f, 20.0f, 24000 },
        { 44100.0, 1.0f, 0.0f, 126.0f, 200.0f, 875 },
        { 44100.0, 1.0f, 0.0f, 250.0f, 200.0f, 441 },
        { 48000.0, 1.0f, 19.99f, 120.0f, 200.0f, 192000 }, // the index is truncated
    };

    for (const auto& c : cases)
    {
        ReverseEngine engine;
        engine.prepare ({ c.rate, 512, 1 });
        engine.syncValue = c.sync;
        engine.timeDivisionIndex = c.index;
        engine.currentBpm = c.bpm;
        engine.timeFreeMs = c.freeMs;
        engine.updateSegmentLength();
        EXPECT_EQ (engine.recordBuffer.getNumSamples(), c.expected) << c.rate << " " << c.bpm << " " << c.index;
    }
}

TEST (ReverseEngine, FadeLengthFollowsTheSampleRate)
{
    // The fade is 10 ms of samples, truncated: 22050 gives 220.5, stored as 220, and any rate
    // below 100 gives 0.
    const std::pair<double, int> cases[] = { { 44100.0, 441 }, { 48000.0, 480 }, { 88200.0, 882 },
                                             { 96000.0, 960 }, { 192000.0, 1920 }, { 22050.0, 220 },
                                             { 100.0, 1 }, { 99.0, 0 }, { 50.0, 0 } };

    for (const auto& [rate, expected] : cases)
    {
        ReverseEngine engine;
        engine.prepare ({ rate, 64, 2 });
        engine.updateSegmentLength();
        EXPECT_EQ (engine.fadeLengthSamples, expected) << rate;
    }
}

TEST (ReverseEngine, PreparingAgainClearsBuffersAndFilterStatesOnly)
{
    ReverseEngine engine;
    prepareEngine (engine, {});
    runInBlocks (engine, noise (2, 30000), 500, 120.0f);
    // Running audio moves position, and the later prepare calls must leave it where it is.
    ASSERT_EQ (engine.position, 6000);

    for (const auto& [rate, block, channels] : { std::tuple { 48000.0, 256u, 2u }, std::tuple { 96000.0, 128u, 1u } })
    {
        engine.prepare ({ rate, block, channels });
        EXPECT_EQ (engine.currentBpm, 120.0f);
        EXPECT_EQ (engine.position, 6000);
        // prepare leaves the fade as it was, since a fade recomputed at 96000 would be 960.
        EXPECT_EQ (engine.fadeLengthSamples, 480);
        // The buffers take the new block size and channel count, not a segment length, until
        // updateSegmentLength runs again.
        EXPECT_EQ (engine.recordBuffer.getNumSamples(), (int) block);
        EXPECT_EQ (engine.recordBuffer.getNumChannels(), (int) channels);
        EXPECT_TRUE (bufferIsZero (engine.recordBuffer) && bufferIsZero (engine.playbackBuffer));

        // Zero input giving zero output on three calls in a row shows each filter's stored state
        // was cleared.
        for (auto& filter : engine.filters)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (filter.processSample (0.0f), 0.0f);
    }
}
