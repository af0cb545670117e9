/*
 * Checks the engine's reverse cycle against the reference model and against the state the engine
 * exposes. The tests cover fade gains, the segment and fade lengths that settings produce,
 * independence from block size, the silent first segment, and restarts on tempo changes. They also
 * cover empty and stopped blocks, how filter state survives cutoff changes and stops, and the
 * clearing done on a new length. Most tests prepare an engine with prepareEngine, drive it with
 * runInBlocks, and then inspect position, currentBpm, the record and playback buffers or the
 * filters.
 */
#include "ReferenceModel.h"

#include <gtest/gtest.h>

using namespace EngineTestSupport;

TEST (ReverseCycle, FadeGainModelMatchesTheWorkedExamples)
{
    struct Case { int length, fade, position; float gain; };
    // With a length of 22050 and a fade of 441, the fade-out starts after 22050 - 441 = 21609. So
    // 21609 keeps gain 1 and 21610 gets 1 - 1/441. With a length of 875, the fade-in branch is
    // tested first, so 440 gets 440/441. Position 441 is past 875 - 441 = 434, so it gets 1 - (441
    // - 434)/441 = 1 - 7/441.
    const Case cases[] = {
        { 22050, 441, 0, 0.0f }, { 22050, 441, 1, 1.0f / 441.0f }, { 22050, 441, 440, 440.0f / 441.0f },
        { 22050, 441, 441, 1.0f }, { 22050, 441, 21609, 1.0f },
        { 22050, 441, 21610, 1.0f - 1.0f / 441.0f }, { 22050, 441, 22049, 1.0f - 440.0f / 441.0f },
        // Shorter than two fades: the fade-in wins below F, the fade-out covers the rest.
        { 875, 441, 440, 440.0f / 441.0f }, { 875, 441, 441, 1.0f - 7.0f / 441.0f },
        { 875, 441, 874, 1.0f - 440.0f / 441.0f },
        // A segment of exactly F samples is all fade-in.
        { 441, 441, 0, 0.0f }, { 441, 441, 440, 440.0f / 441.0f },
        // No fade below 100 Hz.
        { 16, 0, 0, 1.0f }, { 16, 0, 15, 1.0f },
    };

    // Exact float equality holds because each expected gain is written with the same float
    // division and subtraction that fadeGain performs.
    for (const auto& c : cases)
        EXPECT_EQ (ReferenceModel::fadeGain (c.position, c.length, c.fade), c.gain)
            << c.length << " " << c.fade << " " << c.position;
}

namespace
{
    // The expected length is the record buffer's sample count, and the expected fade is the
    // engine's fadeLengthSamples.
    struct CycleCase
    {
        const char* name;
        Settings settings;
        float bpm;
        int expectedLength;
        int expectedFade;
    };

    // The block size is left at the default of 512.
    Settings make (double rate, int channels, float sync, float index, float freeMs, float cutoff)
    {
        Settings s;
        s.sampleRate = rate;
        s.channels = channels;
        s.sync = sync;
        s.divisionIndex = index;
        s.freeMs = freeMs;
        s.cutoff = cutoff;
        return s;
    }

    // At 120 bpm and 44.1 kHz, 60 / 120 * 44100 gives 22050 samples. Free times of 20 and 25 ms at
    // 48 kHz give 960 and 1200 samples. 200 ms at 80 Hz gives 16 samples. The fades here are 441
    // at 44.1 kHz, 480 at 48 kHz and none at 80 Hz.
    const CycleCase cycleCases[] = {
        { "quarter at 44.1 kHz", make (44100.0, 2, 1.0f, 13.0f, 200.0f, 20000.0f), 120.0f, 22050, 441 },
        { "shorter than two fades", make (44100.0, 2, 1.0f, 0.0f, 200.0f, 5000.0f), 126.0f, 875, 441 },
        { "one fade long, mono", make (44100.0, 1, 1.0f, 0.0f, 200.0f, 800.0f), 250.0f, 441, 441 },
        { "exactly two fades, free", make (48000.0, 2, 0.0f, 13.0f, 20.0f, 1000.0f), 120.0f, 960, 480 },
        { "three channels share filter 0", make (48000.0, 3, 0.0f, 13.0f, 25.0f, 3000.0f), 120.0f, 1200, 480 },
        { "no fade below 100 Hz", make (80.0, 2, 0.0f, 13.0f, 200.0f, 30.0f), 120.0f, 16, 0 },
    };

    ReverseEngine& preparedFor (ReverseEngine& engine, const CycleCase& c)
    {
        prepareEngine (engine, c.settings);
        return engine;
    }
}

TEST (ReverseCycle, OutputIsTheFadedReversalOfThePreviousSegmentThroughTheLowPass)
{
    for (const auto& c : cycleCases)
    {
        ReverseEngine engine;
        preparedFor (engine, c);
        // Three and a half segments plus 3 samples, for example 22050 * 7 / 2 + 3 = 77178, so the
        // stream also ends partway through a segment.
        const auto input = noise (c.settings.channels, c.expectedLength * 7 / 2 + 3);
        const auto output = runInBlocks (engine, input, c.settings.blockSize, c.bpm);

        EXPECT_EQ (engine.recordBuffer.getNumSamples(), c.expectedLength) << c.name;
        EXPECT_EQ (engine.fadeLengthSamples, c.expectedFade) << c.name;
        EXPECT_TRUE (identical (output, ReferenceModel::wet (input, c.expectedLength, c.expectedFade,
                                                             c.settings.sampleRate, c.settings.cutoff)))
            << c.name;
    }
}

TEST (ReverseCycle, OutputDoesNotDependOnHowTheStreamIsCutIntoBlocks)
{
    // This is the 875-sample case. Its expected output is computed once and every block size must
    // reproduce it bitwise.
    const CycleCase& c = cycleCases[1];
    const auto input = noise (2, 875 * 9 + 100, 7);
    const auto expected = ReferenceModel::wet (input, 875, 441, 44100.0, c.settings.cutoff);

    // A block of 1 cuts at every sample, and 4096 is longer than a whole segment, so one block
    // spans segment ends.
    for (int blockSize : { 1, 64, 4096 })
    {
        auto settings = c.settings;
        settings.blockSize = blockSize;
        ReverseEngine engine;
        prepareEngine (engine, settings);
        EXPECT_TRUE (identical (runInBlocks (engine, input, blockSize, c.bpm), expected)) << blockSize;
    }
}

TEST (ReverseCycle, FirstSegmentAfterTheFirstPlayingBlockIsSilent)
{
    ReverseEngine engine;
    prepareEngine (engine, make (48000.0, 2, 1.0f, 13.0f, 200.0f, 20000.0f));
    // At 120 bpm, index 13 gives 24000-sample segments, so these 24010 samples reach just into the
    // second segment.
    const auto input = noise (2, 24000 + 10);
    const auto output = runInBlocks (engine, input, 512, 120.0f);

    EXPECT_EQ (engine.currentBpm, 120.0f);
    EXPECT_EQ (engine.recordBuffer.getNumSamples(), 24000);

    for (const auto& channel : output)
    {
        for (int i = 0; i < 24000; ++i)
            ASSERT_EQ (channel[(size_t) i], 0.0f) << i;

        // Sample 24000 is position 0 of the second segment, where the fade gain is 0, so the first
        // sample expected to be non-zero is 24001.
        EXPECT_NE (channel[24001], 0.0f);
    }
}

TEST (ReverseCycle, TempoKeyRestartsOnlyOnAChangeOfWholeHundredths)
{
    struct Case { float from, to; bool restarts; };
    // The cases fit a comparison of the tempo truncated to hundredths: 120.004 and 120.009 both
    // give 12000, 120.011 gives 12001, and 119.999 gives 11999.
    const Case cases[] = { { 120.004f, 120.009f, false }, { 120.004f, 120.011f, true },
                           { 120.0f, 119.999f, true }, { 120.0f, 120.0f, false } };

    for (float sync : { 1.0f, 0.0f }) // the test is made also while the segment is free
    {
        for (const auto& c : cases)
        {
            ReverseEngine engine;
            prepareEngine (engine, make (48000.0, 2, sync, 13.0f, 1000.0f, 20000.0f));
            juce::AudioBuffer<float> block (2, 100);
            block.clear();
            engine.process (block, c.from, true);
            engine.process (block, c.to, true);

            // Without a restart the two 100-sample blocks add up to 200; a restart at the start of
            // the second block leaves 100.
            EXPECT_EQ (engine.position, c.restarts ? 100 : 200) << c.from << " -> " << c.to;
            // When there is no restart, the engine keeps the first tempo even though it was handed
            // a slightly different one.
            EXPECT_EQ (engine.currentBpm, c.restarts ? c.to : c.from) << c.from << " -> " << c.to;
        }
    }
}

TEST (ReverseCycle, ARestartAtTheFirstSampleDiscardsTheSwap)
{
    // A block that starts exactly at a segment end with a new tempo: the swap happens, then the
    // restart clears it, so the next segment plays silence.
    ReverseEngine engine;
    // Mono and free: 20 ms at 48 kHz makes the segment 960 samples, so one block of 960 fills it
    // exactly.
    prepareEngine (engine, make (48000.0, 1, 0.0f, 13.0f, 20.0f, 20000.0f));
    auto input = noise (1, 960, 3);
    runInBlocks (engine, input, 960, 120.0f);
    // The position stays at 960 rather than wrapping to 0, so the segment end falls on the first
    // sample of the next block.
    ASSERT_EQ (engine.position, 960);

    runInBlocks (engine, input, 960, 130.0f);
    EXPECT_EQ (engine.position, 960);
    EXPECT_TRUE (bufferIsZero (engine.playbackBuffer));
}

TEST (ReverseCycle, AnEmptyBlockOnlyRecomputesTheFilter)
{
    ReverseEngine engine;
    prepareEngine (engine, make (48000.0, 2, 1.0f, 13.0f, 200.0f, 20000.0f));
    juce::AudioBuffer<float> block (2, 100), empty (2, 0);
    block.clear();
    engine.process (block, 120.0f, true);

    engine.filterFrequency = 1000.0f;
    // A new tempo in an empty block causes no restart: the position and currentBpm stay as they
    // were, and only the filter design is redone.
    engine.process (empty, 90.0f, true);
    EXPECT_EQ (engine.position, 100);
    EXPECT_EQ (engine.currentBpm, 120.0f);

    const auto expected = juce::dsp::IIR::Coefficients<float>::makeLowPass (48000.0, 1000.0f, 1.2f);
    for (auto& filter : engine.filters)
        EXPECT_EQ (filter.coefficients->coefficients, expected->coefficients);
}

TEST (ReverseCycle, StoppedTransportHandsTheBlockBackAndRestarts)
{
    const auto settings = make (48000.0, 2, 1.0f, 13.0f, 200.0f, 2000.0f);
    ReverseEngine engine, twin;
    prepareEngine (engine, settings);
    prepareEngine (twin, settings);
    const auto input = noise (2, 60000, 5);
    // At 60000 samples, two and a half segments of 24000, both the record and the playback buffers
    // hold audio before the stop.
    runInBlocks (engine, input, 512, 120.0f);
    runInBlocks (twin, input, 512, 120.0f);

    // Stopped blocks hand the input back unchanged whatever tempo they carry, including 0 and NaN.
    // They return the cycle to position 0 with cleared buffers, while the remembered tempo and the
    // segment length stay.
    for (float bpm : { 120.0f, 60.0f, 0.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        const auto stoppedInput = noise (2, 512, 11);
        const auto stoppedOutput = runInBlocks (engine, stoppedInput, 512, bpm, false);

        EXPECT_TRUE (identical (stoppedOutput, stoppedInput)) << bpm;
        EXPECT_EQ (engine.position, 0);
        EXPECT_EQ (engine.currentBpm, 120.0f);
        EXPECT_EQ (engine.recordBuffer.getNumSamples(), 24000);
        EXPECT_TRUE (bufferIsZero (engine.recordBuffer));
        EXPECT_TRUE (bufferIsZero (engine.playbackBuffer));
    }

    // The filters were not stepped: fed the same samples, both engines' filters answer alike.
    for (size_t f = 0; f < 2; ++f)
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ (engine.filters[f].processSample (0.0f), twin.filters[f].processSample (0.0f));
}

TEST (ReverseCycle, PlayingAfterAStopStartsAFreshCycle)
{
    // Two engines with one history, stopped, then fed different audio: during the first segment
    // both play only the decay of the kept filter state; from the second on, their own audio.
    const auto settings = make (44100.0, 2, 1.0f, 0.0f, 200.0f, 5000.0f);
    ReverseEngine engine, twin;

    for (auto* e : { &engine, &twin })
    {
        prepareEngine (*e, settings);
        // With 875-sample segments, 3000 samples leave each engine's filters holding a non-zero
        // state.
        runInBlocks (*e, noise (2, 3000, 2), 256, 126.0f);
        juce::AudioBuffer<float> stopped (2, 256);
        stopped.clear();
        e->process (stopped, 126.0f, false);
    }

    const auto first = runInBlocks (engine, noise (2, 875 * 2, 9), 256, 126.0f);
    const auto second = runInBlocks (twin, noise (2, 875 * 2, 10), 256, 126.0f);

    for (size_t c = 0; c < 2; ++c)
    {
        // The first sample is non-zero only because the filter state kept from before the stop is
        // still decaying, since the new segment feeds silence.
        EXPECT_NE (first[c][0], 0.0f);
        EXPECT_TRUE (std::equal (first[c].begin(), first[c].begin() + 875, second[c].begin()));
        EXPECT_FALSE (std::equal (first[c].begin() + 875, first[c].end(), second[c].begin() + 875));
    }
}

TEST (ReverseCycle, MonoStepsOnlyTheFirstFilter)
{
    ReverseEngine engine;
    prepareEngine (engine, make (48000.0, 1, 0.0f, 13.0f, 20.0f, 1000.0f));
    runInBlocks (engine, noise (1, 5000), 512, 120.0f);

    // A mono engine feeds nothing to the second filter, so its state stays zero and a zero input
    // gives zero.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (engine.filters[1].processSample (0.0f), 0.0f);

    EXPECT_NE (engine.filters[0].processSample (0.0f), 0.0f);
}

TEST (ReverseCycle, ACutoffChangeKeepsTheFilterState)
{
    const auto settings = make (48000.0, 2, 0.0f, 13.0f, 20.0f, 1000.0f);
    ReverseEngine engine, twin;
    prepareEngine (engine, settings);
    prepareEngine (twin, settings);
    runInBlocks (engine, noise (2, 3000), 512, 120.0f);
    runInBlocks (twin, noise (2, 3000), 512, 120.0f);

    engine.filterFrequency = 5000.0f;
    juce::AudioBuffer<float> empty (2, 0);
    // An empty block is enough to apply the new cutoff, as the empty-block test shows.
    engine.process (empty, 120.0f, true);

    // Same state, new coefficients: feed both a zero and compare with the twin under the new design.
    twin.filterFrequency = 5000.0f;
    // The twin gets the same design directly, without processing. Matching outputs show the
    // engine's empty block neither reset nor stepped the filter state.
    twin.updateFilter();

    for (size_t f = 0; f < 2; ++f)
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ (engine.filters[f].processSample (0.0f), twin.filters[f].processSample (0.0f));
}

TEST (ReverseCycle, ARestartWithANewLengthLeavesNoOldAudio)
{
    // Changing the length moves where each channel lives in the reserved storage: the old audio
    // must be gone wherever it was.
    for (float newBpm : { 90.0f, 150.0f, 60.0f, 20.0f })
    {
        ReverseEngine engine;
        prepareEngine (engine, make (48000.0, 2, 1.0f, 13.0f, 200.0f, 20000.0f));
        // Three segments and 700 more samples leave both buffers full of audio under the old
        // 24000-sample length.
        runInBlocks (engine, noise (2, 24000 * 3 + 700), 512, 120.0f);

        runInBlocks (engine, noise (2, 512, 4), 512, newBpm);
        const auto length = engine.recordBuffer.getNumSamples();
        // The new length is 60 / bpm * 48000: 32000, 19200, 48000 and 144000 for the four tempos.
        EXPECT_EQ (length, (int) (60.0f / newBpm * 48000.0f)) << newBpm;
        EXPECT_TRUE (bufferIsZero (engine.playbackBuffer)) << newBpm;

        // The first 512 samples are skipped because they hold the new block's own recording after
        // the restart.
        for (int c = 0; c < 2; ++c)
            for (int i = 512; i < length; ++i)
                ASSERT_EQ (engine.recordBuffer.getSample (c, i), 0.0f) << newBpm << " " << i;
    }
}
