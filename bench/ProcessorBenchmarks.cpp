#include "Alternation.h"

#include "processor/PluginProcessor.h"

// The processor's cost per stereo block of 512 at 48 kHz against the engine alone, timed in
// alternation (see Alternation.h): the difference is the processor's own work (hand-over check,
// play head, wet copy, mix), so the ratio cannot honestly fall below 1.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double blockSeconds = blockSize / sampleRate;

struct PlayingPlayHead final : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        return info;
    }
};

/** Fresh noise for every block, the same in every benchmark: fed back, the output's content
    (which differs with the mix) would change the engine's own cost from run to run. */
struct NoiseInput
{
    NoiseInput()
    {
        juce::Random random (42);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    }

    void refill (juce::AudioBuffer<float>& block) const
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, source, channel, 0, blockSize);
    }

    juce::AudioBuffer<float> source { 2, blockSize };
};

/** The engine as the processor drives it, alone: the same settings (copied from a prepared
    processor), tempo and input, with the processor's denormal mode. */
struct EngineAlone
{
    explicit EngineAlone (const ReverseEngine& configured)
    {
        engine.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

        for (auto value : { &ReverseEngine::timeFreeMs, &ReverseEngine::timeDivisionIndex, &ReverseEngine::syncValue,
                             &ReverseEngine::filterFrequency, &ReverseEngine::mixPercent })
            engine.*value = configured.*value;

        engine.updateSegmentLength();
    }

    void operator()()
    {
        const juce::ScopedNoDenormals noDenormals;
        noise.refill (block);
        engine.process (block, 120.0f, true);
        benchmark::DoNotOptimize (block.getWritePointer (0));
    }

    ReverseEngine engine;
    const NoiseInput noise;
    juce::AudioBuffer<float> block { 2, blockSize };
};

struct ProcessorBlock
{
    explicit ProcessorBlock (float mixPercent)
    {
        processor.setPlayHead (&playHead);
        auto* mix = processor.valueTreeState.getParameter (ParameterIds::mix);
        mix->setValueNotifyingHost (mix->convertTo0to1 (mixPercent));
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void operator()()
    {
        noise.refill (block);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getWritePointer (0));
    }

    QMVantrelReverseEffectAudioProcessor processor;
    PlayingPlayHead playHead;
    const NoiseInput noise;
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
};

/** processBlock against the engine alone, timed in alternation (see Alternation.h): `ratio` is
    the processor's own share on top of the engine's (hand-over check, play head, wet copy, mix).
    `realTimeFactor` is seconds of audio per second of processBlock, from its median block time,
    `rtfLow` and `rtfHigh` are the factors of its third and first quartile block times. */
void processorOverEngine (benchmark::State& state, float mixPercent)
{
    ProcessorBlock processor (mixPercent);
    EngineAlone engine (processor.processor.reverseEngine);

    const auto perBlock = Alternation::compare (state, 8, "processBlock", processor, 1.0, "engine", engine, 1.0);
    state.counters["realTimeFactor"] = blockSeconds / perBlock.median;
    state.counters["rtfLow"] = blockSeconds / perBlock.q3;
    state.counters["rtfHigh"] = blockSeconds / perBlock.q1;
}
}

BENCHMARK_CAPTURE (processorOverEngine, mix100, 100.0f);
BENCHMARK_CAPTURE (processorOverEngine, mix50, 50.0f);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
