#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>

/** Reading and writing the render tool's audio files. */
namespace AudioFiles
{
    /** Reads a whole mono or stereo WAV (PCM of any width up to 32 bits, 32- or 64-bit float) or
        AIFF file; false with the reason in error if it cannot: not a regular file, damaged, no
        audio, another channel count, or less audio than its header announces. */
    bool read (const std::filesystem::path& path, juce::AudioBuffer<float>& audio, double& sampleRate, juce::String& error);

    /** Writes a 24-bit WAV file into a stream, which it takes over; false if no WAV writer can be
        made for the audio. A failed write is the stream's to report. */
    bool writeWav (std::unique_ptr<juce::OutputStream> stream, const juce::AudioBuffer<float>& audio, double sampleRate);

    /** The number of samples resample() gives, computed without overflow. */
    juce::int64 resampledLength (int numSamples, double fromRate, double toRate);

    /** The audio converted from one sample rate to another (Lagrange interpolation); the result's
        length (resampledLength) must fit in an int. */
    juce::AudioBuffer<float> resample (const juce::AudioBuffer<float>& audio, double fromRate, double toRate);
}
