/*
 * Builds a stereo test signal of sixteen plucked notes, one per beat, by adding into each beat's
 * span a decaying three-harmonic tone panned alternately left and right.
 */
#include "ExampleSignal.h"

juce::AudioBuffer<float> makeExampleSignal (double sampleRate, double bpm)
{
    // Two bars of an A minor figure, played twice, one note per beat.
    const double frequencies[] { 220.0, 261.63, 329.63, 440.0, 392.0, 329.63, 261.63, 293.66 };
    constexpr int numNotes = 16;

    // Beat length in samples, at least one: 48000 Hz at 120 BPM gives 24000, so the signal holds
    // 384000 samples.
    const auto samplesPerBeat = juce::jmax (1, juce::roundToInt (sampleRate * 60.0 / bpm));
    juce::AudioBuffer<float> signal (2, samplesPerBeat * numNotes);
    signal.clear();

    // A linear 2 ms attack (96 samples at 48 kHz) under an exponential decay with a 0.12 s time
    // constant.
    const auto attackSamples = juce::jmax (1, juce::roundToInt (sampleRate * 0.002));
    const auto decaySeconds = 0.12;

    for (int note = 0; note < numNotes; ++note)
    {
        const auto frequency = frequencies[note % 8];
        const auto start = note * samplesPerBeat;

        // Alternate the notes a little left and right so both channels carry the figure.
        const auto pan = (note % 2 == 0) ? 0.35f : 0.65f;
        // Square-root gains keep the power even across pans: 0.35 gives about 0.81 left and 0.59
        // right.
        const float gains[] { std::sqrt (1.0f - pan), std::sqrt (pan) };

        for (int i = 0; i < samplesPerBeat; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto attack = juce::jmin (1.0, (double) i / attackSamples);
            const auto envelope = attack * std::exp (-t / decaySeconds);
            const auto phase = juce::MathConstants<double>::twoPi * frequency * t;
            // The harmonics' sum stays under 1.75, so after the 0.35 scale and the pan gain every
            // sample stays under 0.5.
            const auto tone = std::sin (phase) + 0.5 * std::sin (2.0 * phase) + 0.25 * std::sin (3.0 * phase);
            const auto sample = (float) (0.35 * envelope * tone);

            for (int channel = 0; channel < 2; ++channel)
                signal.addSample (channel, start + i, gains[channel] * sample);
        }
    }

    return signal;
}
