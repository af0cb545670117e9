#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    A play head whose tempo and transport a test or tool sets by hand between blocks, the way a
    DAW's transport would report them. The time in samples advances by advance() so that the
    position a plug-in sees moves on from block to block.
*/
class ManualPlayHead : public juce::AudioPlayHead
{
public:
    /** Reports the transport as playing (true) or stopped (false). */
    void setPlaying (bool shouldBePlaying)         { playing = shouldBePlaying; }

    /** Reports this tempo in beats per minute. */
    void setBpm (double newBpm)                    { bpm = newBpm; hasBpm = true; }

    /** Reports a position without any tempo. */
    void clearBpm()                                { hasBpm = false; }

    /** Reports no position at all, as a host without a transport does. */
    void setHasPosition (bool shouldHavePosition)  { hasPosition = shouldHavePosition; }

    /** Moves the time in samples on; call after each processed block. */
    void advance (int numSamples)                  { timeInSamples += numSamples; }

    /** Sets the time in samples, e.g. back to 0 for a new render. */
    void setTimeInSamples (juce::int64 newTime)    { timeInSamples = newTime; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    std::atomic<bool> playing { true }, hasBpm { true }, hasPosition { true };
    std::atomic<double> bpm { 120.0 };
    std::atomic<juce::int64> timeInSamples { 0 };
};
