#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The built-in example: plucked notes, one on every beat, each with a sharp attack and a fast
    decay. Played backwards segment by segment they turn into swells that end in the attack,
    which makes the reversal easy to hear.

    Sixteen beats long: the caller keeps the tempo and rate in the tool's ranges, where that is
    at most 48 s (20 BPM), 18.4 million samples at 384 kHz.
*/
juce::AudioBuffer<float> makeExampleSignal (double sampleRate, double bpm);
