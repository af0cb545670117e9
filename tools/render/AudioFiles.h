#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Reading and writing the render tool's audio files. */
namespace AudioFiles
{
    /** Reads a whole mono or stereo WAV (or AIFF) file; false with the reason in error if it
        cannot, has no audio, has another channel count, or holds less audio than its header says. */
    bool read (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);

    /** Writes a 24-bit WAV file into a new (or empty) file; false with the reason in error if any of
        it could not be written. */
    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

    /** The number of samples resample() gives, computed without overflow. */
    juce::int64 resampledLength (int numSamples, double fromRate, double toRate);

    /** The audio converted from one sample rate to another (Lagrange interpolation); the result's
        length (resampledLength) must fit in an int. */
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate);
}
