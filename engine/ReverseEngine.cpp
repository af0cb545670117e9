#include "ReverseEngine.h"

ReverseEngine::ReverseEngine()
    : divisionNames { "1/64 T", "1/64", "1/64 D", "1/32 T", "1/32", "1/32 D", "1/16 T", "1/16", "1/16 D",
                      "1/8 T", "1/8", "1/8 D", "1/4 T", "1/4", "1/4 D", "1/2 T", "1/2", "1/2 D",
                      "1 BAR", "2 BARS" },
      divisionBeats { 1.0f / 24.0f, 1.0f / 16.0f, 3.0f / 32.0f, 1.0f / 12.0f, 1.0f / 8.0f, 3.0f / 16.0f,
                      1.0f / 6.0f, 1.0f / 4.0f, 3.0f / 8.0f, 1.0f / 3.0f, 1.0f / 2.0f, 3.0f / 4.0f,
                      2.0f / 3.0f, 1.0f, 3.0f / 2.0f, 4.0f / 3.0f, 2.0f, 3.0f, 4.0f, 8.0f }
{
}

void ReverseEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    maximumBlockSize = (int) spec.maximumBlockSize;
    numChannels = (int) spec.numChannels;
    recordBuffer.setSize (numChannels, maximumBlockSize);
    playbackBuffer.setSize (numChannels, maximumBlockSize);
    recordBuffer.clear();
    playbackBuffer.clear();
    for (auto& filter : filters)
        filter.reset();
    updateFilter();
}

void ReverseEngine::updateSegmentLength()
{
    // Placeholder: filled in by the engine work.
    position = 0;
    fadeLengthSamples = (int) ((fadeTimeMs / 1000.0f) * sampleRate);
}

void ReverseEngine::updateFilter()
{
}

void ReverseEngine::process (juce::AudioBuffer<float>&, float, bool)
{
}
