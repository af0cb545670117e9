#include "processor/PluginProcessor.h"
#include "../support/SampleChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using SampleChecks::allFinite;

constexpr auto runTime = std::chrono::seconds (3);
constexpr int blockSize = 256;

/** Answered on the audio thread only: playing, at a tempo that the audio thread itself moves. */
struct PlayingPlayHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (isPlaying);
        info.setBpm (bpm);
        return info;
    }

    double bpm = 120.0;
    bool isPlaying = true;
};

}

// One thread processes audio while others move every parameter and put them back as fast as
// they can, and the message thread flushes the parameter tree meanwhile, as in a host.
TEST (ParameterStress, AudioThreadAndParameterThreadsRunTogether)
{
    QMVantrelReverseEffectAudioProcessor processor;
    PlayingPlayHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, blockSize);

    const auto parameters = processor.getParameters();
    const auto deadline = Clock::now() + runTime;
    std::atomic<bool> audioStayedFinite { true };
    std::atomic<int> blocksProcessed { 0 }, changesMade { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (1);

        for (int n = 0; Clock::now() < deadline; ++n)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            // Tempo and transport move too, every few blocks.
            playHead.bpm = 60.0 + (double) ((n / 7) % 5) * 30.0;
            playHead.isPlaying = (n / 50) % 4 != 3;

            processor.processBlock (block, midi);

            if (! allFinite (block))
                audioStayedFinite = false;

            ++blocksProcessed;
        }
    });

    auto changeRandomly = [&] (int seed)
    {
        juce::Random random (seed);

        while (Clock::now() < deadline)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            parameter->setValueNotifyingHost (random.nextFloat());
            ++changesMade;
        }
    };

    auto restoreDefaults = [&]
    {
        while (Clock::now() < deadline)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (parameter->getDefaultValue());

            ++changesMade;
        }
    };

    std::vector<std::thread> changers;
    changers.emplace_back (changeRandomly, 2);
    changers.emplace_back (changeRandomly, 3);
    changers.emplace_back (restoreDefaults);

    // The parameter tree's timer flushes values into the tree on this, the message, thread.
    while (Clock::now() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    audioThread.join();

    for (auto& changer : changers)
        changer.join();

    EXPECT_TRUE (audioStayedFinite.load());
    EXPECT_GT (blocksProcessed.load(), 10);
    EXPECT_GT (changesMade.load(), 100);

    // With the changes over, the next block hands the engine the values the tree holds.
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    const auto raw = [&] (const juce::String& id) { return processor.valueTreeState.getRawParameterValue (id)->load(); };
    EXPECT_EQ (processor.reverseEngine.timeFreeMs, raw (ParameterIds::timeFree));
    EXPECT_EQ (processor.reverseEngine.timeDivisionIndex, raw (ParameterIds::timeBpm));
    EXPECT_EQ (processor.reverseEngine.syncValue, raw (ParameterIds::sync));
    EXPECT_EQ (processor.reverseEngine.filterFrequency, raw (ParameterIds::filter));
    EXPECT_EQ (processor.reverseEngine.mixPercent, raw (ParameterIds::mix));
    EXPECT_TRUE (allFinite (block));
}
