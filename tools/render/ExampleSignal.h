#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The built-in example: plucked notes, one on every beat, each with a sharp attack and a fast
    decay. Played backwards segment by segment they turn into swells that end in the attack,
    which makes the reversal easy to hear.
*/
juce::AudioBuffer<float> makeExampleSignal (double sampleRate, double bpm);
