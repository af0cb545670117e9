#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** Writes a PNG with the input's waveform above the output's, on a shared time axis with a
    grid line every second, into a stream. Works without a display. A failed write is the
    stream's to report. */
void writeWaveformPicture (juce::OutputStream& stream,
                           const juce::AudioBuffer<float>& input,
                           const juce::AudioBuffer<float>& output,
                           double sampleRate);
