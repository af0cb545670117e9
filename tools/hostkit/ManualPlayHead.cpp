/*
 * Reports the hand-set transport to plug-ins: nothing when positionless, and a tempo only while
 * one is set.
 */
#include "ManualPlayHead.h"

juce::Optional<juce::AudioPlayHead::PositionInfo> ManualPlayHead::getPosition() const
{
    if (! hasPosition)
        return {};

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setTimeInSamples (timeInSamples.load());

    if (hasBpm)
        info.setBpm (bpm.load());

    return info;
}
