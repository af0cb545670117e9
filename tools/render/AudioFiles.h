#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Reading and writing the render tool's audio files. */
namespace AudioFiles
{
    /** Reads a whole WAV (or AIFF) file; false with the reason in error if it cannot. */
    bool read (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);

    /** Writes a 24-bit WAV file, replacing any existing file; false with the reason in error. */
    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

    /** The audio converted from one sample rate to another (Lagrange interpolation). */
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate);
}
