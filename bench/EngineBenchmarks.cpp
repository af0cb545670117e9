#include "engine/ReverseEngine.h"

#include <benchmark/benchmark.h>

static void engineStereo512 (benchmark::State& state)
{
    ReverseEngine engine;
    engine.prepare ({ 48000.0, 512, 2 });
    engine.updateSegmentLength();
    juce::AudioBuffer<float> block (2, 512);
    block.clear();

    for (auto _ : state)
    {
        engine.process (block, 120.0f, true);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
}
BENCHMARK (engineStereo512);

BENCHMARK_MAIN();
