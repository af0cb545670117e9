/*
 * Helpers that the engine tests share. A test fills a Settings, prepares a ReverseEngine from it
 * with prepareEngine, and makes input with the seeded noise generator. It then pushes that input
 * through the engine block by block with runInBlocks. Results are checked either bitwise with
 * identical or by value with bufferIsZero.
 */
#pragma once

#include "engine/ReverseEngine.h"

#include <cstring>
#include <random>
#include <vector>

namespace EngineTestSupport
{
    using Signal = std::vector<std::vector<float>>; // [channel][sample]

    // With sync 1 and division index 13 at 120 bpm and 48 kHz, the segment is 24000 samples, as
    // the cycle tests check. With sync 0 the segment follows freeMs instead, so 20 ms gives 960
    // samples.
    struct Settings
    {
        double sampleRate = 48000.0;
        int channels = 2;
        int blockSize = 512;
        float sync = 1.0f;
        float divisionIndex = 13.0f;
        float freeMs = 200.0f;
        float cutoff = 20000.0f;
    };

    /** An engine prepared and fed as the processor does it: prepare, the copies, the restarts. */
    inline void prepareEngine (ReverseEngine& engine, const Settings& settings)
    {
        engine.prepare ({ settings.sampleRate, (juce::uint32) settings.blockSize, (juce::uint32) settings.channels });
        engine.timeFreeMs = settings.freeMs;
        engine.updateSegmentLength();
        engine.timeDivisionIndex = settings.divisionIndex;
        engine.updateSegmentLength();
        engine.syncValue = settings.sync;
        engine.updateSegmentLength();
        engine.filterFrequency = settings.cutoff;
        // The mix is fixed at 100 percent, so the engine's output is the wet signal alone, which
        // lets tests compare it with the reference model.
        engine.mixPercent = 100.0f;
    }

    inline Signal noise (int channels, int samples, unsigned seed = 1)
    {
        // The fixed seed makes each call reproducible: the same channel count, length and seed
        // give the same samples, so twin engines can be fed identical audio.
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
        Signal signal ((size_t) channels, std::vector<float> ((size_t) samples));

        for (auto& channel : signal)
            for (auto& sample : channel)
                sample = distribution (generator);

        return signal;
    }

    /** Runs a whole signal through the engine in blocks of the given size; returns the output. */
    inline Signal runInBlocks (ReverseEngine& engine, const Signal& input, int blockSize, float bpm, bool playing = true)
    {
        const auto channels = (int) input.size();
        // The first channel must exist, so an empty signal is not accepted.
        const auto total = (int) input[0].size();
        // The output starts as a copy of the input only to get its shape; the engine's blocks
        // overwrite every sample.
        Signal output = input;
        juce::AudioBuffer<float> block (channels, blockSize);

        for (int start = 0; start < total; start += blockSize)
        {
            // The last block may be short: a total of 1000 with blocks of 512 gives 512, then 488.
            const auto n = juce::jmin (blockSize, total - start);
            // This shrinks the block without reallocating and without keeping its content, since
            // the block is refilled right after.
            block.setSize (channels, n, false, false, true);

            for (int c = 0; c < channels; ++c)
                std::memcpy (block.getWritePointer (c), input[(size_t) c].data() + start, sizeof (float) * (size_t) n);

            engine.process (block, bpm, playing);

            for (int c = 0; c < channels; ++c)
                std::memcpy (output[(size_t) c].data() + start, block.getReadPointer (c), sizeof (float) * (size_t) n);
        }

        return output;
    }

    /** Bitwise equality, so that -0 and 0 differ and NaN equals the same NaN. */
    inline bool identical (const Signal& a, const Signal& b)
    {
        if (a.size() != b.size())
            return false;

        // Lengths are compared before memcmp, so a shorter channel is never read past its end.
        for (size_t c = 0; c < a.size(); ++c)
            if (a[c].size() != b[c].size() || std::memcmp (a[c].data(), b[c].data(), sizeof (float) * a[c].size()) != 0)
                return false;

        return true;
    }

    inline bool bufferIsZero (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (buffer.getSample (c, i) != 0.0f)
                    return false;

        return true;
    }
}
