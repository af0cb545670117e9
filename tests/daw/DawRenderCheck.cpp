// Compares what a DAW rendered through Vantrel with our reference of the effect.
//
//   vantrel-daw-check <dry.wav> <wet.wav> <time free ms> <mix percent>
//
// dry.wav is the track rendered without the plug-in, wet.wav the same track with it; both start
// with silence, as the plug-in starts playing before the input arrives. Where the DAW's segment
// grid falls is not known (transport start, export pre-roll), so the grid phase is found first by
// comparing a few segments after the input starts; then every sample of every channel must match
// (1 - mix) * dry + mix * reversed-and-filtered dry within float rounding.
// Exit status 0 when the render matches, 1 when not, 2 on a usage or file error.

#include "ReferenceReverse.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <limits>
#include <optional>

namespace
{
    constexpr float tolerance = 1.0e-5f;

    std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file, double& sampleRate)
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return std::nullopt;

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        sampleRate = reader->sampleRate;
        return buffer;
    }

    int firstNonZeroSample (const juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                if (buffer.getSample (channel, i) != 0.0f)
                    return i;

        return -1;
    }

    /** The expected render of one channel when the plug-in's segments start at samples that are
        phase modulo the segment length, for samples first to last - 1. */
    std::vector<float> expectedRender (const float* dry, int numSamples, int first, int last,
                                       const ReferenceReverse& reference, int phase, float mix)
    {
        // Before the input starts the plug-in has heard only silence, so its state at the last
        // segment start before the input is a fresh one: the reference starts there.
        const auto inputStart = first;
        auto start = inputStart - ((inputStart - phase) % reference.segmentLength + reference.segmentLength) % reference.segmentLength;

        juce::AudioBuffer<float> input (1, last - start);
        input.clear();

        for (int i = juce::jmax (start, 0); i < juce::jmin (last, numSamples); ++i)
            input.setSample (0, i - start, dry[i]);

        const auto wet = reference.wet (input);
        std::vector<float> result ((size_t) (last - first));

        for (int i = first; i < last; ++i)
            result[(size_t) (i - first)] = (1.0f - mix) * input.getSample (0, i - start) + mix * wet.getSample (0, i - start);

        return result;
    }

    /** The signal moved later by a number of samples (earlier when negative), silence filling in. */
    void shift (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        juce::AudioBuffer<float> moved (buffer.getNumChannels(), buffer.getNumSamples());
        moved.clear();

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = juce::jmax (0, numSamples); i < juce::jmin (buffer.getNumSamples(), buffer.getNumSamples() + numSamples); ++i)
                moved.setSample (channel, i, buffer.getSample (channel, i - numSamples));

        buffer = std::move (moved);
    }

    float maxError (const float* wet, const std::vector<float>& expected, int first)
    {
        float error = 0.0f;

        for (size_t i = 0; i < expected.size(); ++i)
            error = juce::jmax (error, std::abs (wet[(size_t) first + i] - expected[i]));

        return error;
    }
}

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: vantrel-daw-check <dry.wav> <wet.wav> <time free ms> <mix percent>\n";
        return 2;
    }

    double dryRate = 0.0, wetRate = 0.0;
    auto dry = readWav (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]), dryRate);
    const auto wet = readWav (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), wetRate);
    const auto mix = juce::String (argv[4]).getFloatValue() / 100.0f;

    if (! dry.has_value() || ! wet.has_value())
    {
        std::cerr << "cannot read " << (dry.has_value() ? argv[2] : argv[1]) << "\n";
        return 2;
    }

    const auto segmentLength = ReferenceReverse::freeLength (juce::String (argv[3]).getFloatValue(), (float) dryRate);

    if (dry->getNumChannels() != wet->getNumChannels() || dry->getNumSamples() != wet->getNumSamples()
        || dryRate != wetRate || segmentLength < 2)
    {
        std::cerr << "the renders differ in shape: " << dry->getNumChannels() << " / " << wet->getNumChannels()
                  << " channels, " << dry->getNumSamples() << " / " << wet->getNumSamples() << " samples, "
                  << dryRate << " / " << wetRate << " Hz\n";
        return 2;
    }

    // The two renders come from two sessions, and where the input falls in an export varies from
    // one session to the next by a few samples (Ardour's pre-roll). The test signal counts from the
    // start of rolling, so the dry render moved to where the input arrived in the wet session is
    // that session's input. The wet render's dry part (the mix is below 100 %) shows where it arrived.
    const auto dryStart = firstNonZeroSample (*dry);
    const auto wetStart = firstNonZeroSample (*wet);
    constexpr int largestSessionShift = 256;

    if (mix >= 1.0f || dryStart < 0 || wetStart < 0 || std::abs (wetStart - dryStart) > largestSessionShift)
    {
        std::cerr << "the input starts at sample " << dryStart << " of the dry render and at " << wetStart
                  << " of the wet one (a mix below 100% and at most " << largestSessionShift << " samples apart needed)\n";
        return 1;
    }

    shift (*dry, wetStart - dryStart);
    const auto inputStart = wetStart;
    const auto numSamples = dry->getNumSamples();

    if (inputStart < 0 || numSamples - inputStart < 4 * segmentLength)
    {
        std::cerr << "the dry render holds less than four segments of input (input starts at " << inputStart << ")\n";
        return 1;
    }

    const ReferenceReverse reference { (float) dryRate, segmentLength, 20000.0f };

    // The grid phase: the one whose expected render fits the first three segments best.
    const auto windowEnd = inputStart + 3 * segmentLength;
    auto bestPhase = 0;
    auto bestError = std::numeric_limits<float>::max();

    for (int phase = 0; phase < segmentLength; ++phase)
    {
        const auto expected = expectedRender (dry->getReadPointer (0), numSamples, inputStart, windowEnd, reference, phase, mix);
        const auto error = maxError (wet->getReadPointer (0), expected, inputStart);

        if (error < bestError)
        {
            bestError = error;
            bestPhase = phase;
        }
    }

    auto worst = 0.0f, wetDryDistance = 0.0f;

    for (int channel = 0; channel < dry->getNumChannels(); ++channel)
    {
        // Before the input starts both renders must be silent; from there on, the whole render.
        for (int i = 0; i < inputStart; ++i)
            worst = juce::jmax (worst, std::abs (wet->getSample (channel, i)));

        const auto expected = expectedRender (dry->getReadPointer (channel), numSamples, inputStart, numSamples, reference, bestPhase, mix);
        worst = juce::jmax (worst, maxError (wet->getReadPointer (channel), expected, inputStart));

        for (int i = inputStart; i < numSamples; ++i)
            wetDryDistance = juce::jmax (wetDryDistance, std::abs (wet->getSample (channel, i) - dry->getSample (channel, i)));
    }

    std::cout << "input from sample " << inputStart << " (" << dryStart << " in the dry render), segments of " << segmentLength
              << " starting at phase " << bestPhase << ", mix " << mix * 100.0f << "%: largest difference "
              << worst << " (tolerance " << tolerance << "), wet/dry distance " << wetDryDistance
              << ", wet peak " << wet->getMagnitude (0, numSamples) << "\n";

    const auto processed = mix == 0.0f || wetDryDistance > 0.05f;
    return worst < tolerance && processed && wet->getMagnitude (0, numSamples) > 0.05f ? 0 : 1;
}
