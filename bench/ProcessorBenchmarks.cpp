#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <map>

// The processor's cost per stereo block of 512 at 48 kHz against the engine alone, in one run:
// the difference is the processor's own work (hand-over check, play head, wet copy, mix).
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

void fillNoise (juce::AudioBuffer<float>& block)
{
    juce::Random random (42);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            block.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
}

void setRealTimeFactor (benchmark::State& state)
{
    state.counters["realTimeFactor"] = benchmark::Counter ((double) state.iterations() * blockSeconds,
                                                           benchmark::Counter::kIsRate);
}

void engineAlone (benchmark::State& state)
{
    ReverseEngine engine;
    engine.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    engine.updateSegmentLength();
    juce::AudioBuffer<float> block (2, blockSize);
    fillNoise (block);
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        engine.process (block, 120.0f, true);
        benchmark::DoNotOptimize (block.getWritePointer (0));
        benchmark::ClobberMemory();
    }

    setRealTimeFactor (state);
}

void processorBlock (benchmark::State& state, float mixPercent)
{
    QMVantrelReverseEffectAudioProcessor processor;
    PlayingPlayHead playHead;
    processor.setPlayHead (&playHead);
    auto* mix = processor.valueTreeState.getParameter (ParameterIds::mix);
    mix->setValueNotifyingHost (mix->convertTo0to1 (mixPercent));
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    fillNoise (block);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getWritePointer (0));
        benchmark::ClobberMemory();
    }

    setRealTimeFactor (state);
}

/** Prints the usual table, then each processor run's time as a multiple of the engine's, from
    the fastest repetition of each (the one least disturbed by other work on the machine). */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
            {
                const auto name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
                const auto time = run.GetAdjustedRealTime();
                const auto known = timePerBlock.find (name);

                if (known == timePerBlock.end() || time < known->second)
                    timePerBlock[name] = time;
            }

        ConsoleReporter::ReportRuns (runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto engine = timePerBlock.find ("engineAlone");

        if (engine == timePerBlock.end() || engine->second <= 0.0)
            return;

        for (const auto& [name, time] : timePerBlock)
            if (name != engine->first)
                GetOutputStream() << name << " / engineAlone = " << time / engine->second << "\n";
    }

private:
    std::map<std::string, double> timePerBlock;
};
}

BENCHMARK (engineAlone);
BENCHMARK_CAPTURE (processorBlock, mix100, 100.0f);
BENCHMARK_CAPTURE (processorBlock, mix50, 50.0f);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
