// The time a host waits while the plug-in reads a state, against the state's size: component
// states whose private-data record or XML text holds many properties, children, attributes or
// entities, restored through the built bundle's VST3 interfaces as a host calls them (the
// component's setState, then the controller's setComponentState and setState). Each case reports
// the state's size (`bytes`) and its throughput: a reader whose time grows in proportion to the
// size keeps the same throughput at every size of a shape. VANTREL_VST3 points it at another
// bundle, to measure an earlier build.
#include "hostkit/HostKit.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace Steinberg;
using StateRecords::TextShape;
using StateRecords::TreeShape;

namespace
{
    Vst3Module* module = nullptr;

    enum class Call { componentSetState, controllerSetComponentState, controllerSetState, saveAfterRestore };

    /** The state's bytes in a given variant (see StateRecords::privateTree). */
    using MakeBytes = std::function<juce::MemoryBlock (int variant)>;

    /** With fresh names, iterations restore variants in turn, whose names a reader that pools
        them has not seen yet (or has let go of since), as when a host loads a state for the
        first time. */
    enum class Names { same, fresh };
    constexpr int numVariants = 4;

    void readState (benchmark::State& state, Call call, const MakeBytes& makeBytes, Names names)
    {
        const auto bytes = makeBytes (0);
        juce::String error;
        auto instance = module->createInstance (error);

        if (instance == nullptr)
        {
            state.SkipWithError (error.toRawUTF8());
            return;
        }

        // Every call seeks to the start first, as hosts' streams allow.
        std::vector<IPtr<Vst3ByteStream>> streams { Vst3ByteStream::create (bytes) };

        if (names == Names::fresh)
            for (int variant = 1; variant < numVariants; ++variant)
                streams.push_back (Vst3ByteStream::create (makeBytes (variant)));

        if (call == Call::saveAfterRestore)
            instance->component->setState (streams.front().get());

        size_t iteration = 0;

        for (auto _ : state)
        {
            auto* stream = streams[iteration++ % streams.size()].get();
            stream->seek (0, IBStream::kIBSeekSet, nullptr);

            switch (call)
            {
                case Call::componentSetState:           instance->component->setState (stream); break;
                case Call::controllerSetComponentState: instance->controller->setComponentState (stream); break;
                case Call::controllerSetState:          instance->controller->setState (stream); break;
                case Call::saveAfterRestore:            instance->component->getState (Vst3ByteStream::create().get()); break;
            }
        }

        state.counters["bytes"] = (double) bytes.getSize();
        state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) bytes.getSize());
    }

    void add (const std::string& name, Call call, MakeBytes makeBytes, Names names = Names::same)
    {
        benchmark::RegisterBenchmark (name.c_str(), [=] (benchmark::State& state) { readState (state, call, makeBytes, names); })
            ->Unit (benchmark::kMillisecond)
            ->UseRealTime();
    }

    constexpr size_t twoMegabytes = 2 << 20;

    MakeBytes recordOf (TreeShape shape, int units)
    {
        return [=] (int variant)
        {
            return StateRecords::withRecord (StateRecords::soundProcessorBlock(), StateRecords::privateTree (shape, units, true, variant));
        };
    }

    MakeBytes textOf (TextShape shape, int units)
    {
        return [=] (int variant) { return StateRecords::processorBlock (StateRecords::processorText (shape, units, variant)); };
    }

    void registerCases()
    {
        // The record's tree, the issue as reported: distinct names with void values.
        for (int units : { 40000, 80000, 320000 })
            add ("record/distinctNames/" + std::to_string (units), Call::componentSetState, recordOf (TreeShape::distinctNames, units), Names::fresh);

        // Other shapes at a quarter of 2 MB and at 2 MB.
        const std::tuple<const char*, TreeShape, Names> treeShapes[] {
            { "descendingNames", TreeShape::descendingNames, Names::fresh },
            { "namesTwice", TreeShape::namesTwice, Names::fresh },
            { "repeatedBypass", TreeShape::repeatedBypass, Names::same },
            { "children", TreeShape::children, Names::same },
            { "distinctChildTypes", TreeShape::distinctChildTypes, Names::fresh },
            { "deepArrays", TreeShape::deepArrays, Names::same },
            { "longNames", TreeShape::longNames, Names::fresh },
            { "longValue", TreeShape::longValue, Names::same },
        };

        for (const auto& [name, shape, names] : treeShapes)
            for (auto bytes : { twoMegabytes / 4, twoMegabytes })
                add ("record/" + std::string (name) + "/" + std::to_string (bytes >> 10) + "KB",
                     Call::componentSetState, recordOf (shape, StateRecords::unitsForSize (shape, bytes)), names);

        // Our text: at half and at the most that our reader took before its guard bounded names,
        // attributes per element and the copying of attribute values, then past its size limit.
        const std::tuple<const char*, TextShape, int> textShapes[] {
            { "elements", TextShape::elements, 16383 },
            { "distinctAttributes", TextShape::distinctAttributes, 32767 },
            { "widestParams", TextShape::widestParams, 512 },
            { "duplicateAttributes", TextShape::duplicateAttributes, 32 },
            { "repeatedAttributes", TextShape::repeatedAttributes, 32 },
            { "entities", TextShape::entities, StateRecords::unitsForSize (TextShape::entities, (1 << 20) - 64) },
            { "longText", TextShape::longText, StateRecords::unitsForSize (TextShape::longText, (1 << 20) - 64) },
        };

        for (const auto& [name, shape, most] : textShapes)
        {
            for (auto units : { most / 2, most })
            {
                add ("text/" + std::string (name) + "/" + std::to_string (units), Call::componentSetState, textOf (shape, units),
                     shape == TextShape::distinctAttributes ? Names::fresh : Names::same);
                add ("saveAfter/" + std::string (name) + "/" + std::to_string (units), Call::saveAfterRestore, textOf (shape, units));
            }
        }

        add ("text/longText/2MB", Call::componentSetState, textOf (TextShape::longText, (int) twoMegabytes));

        // The controller takes its values from the component; what it is handed is not read.
        const auto largest = recordOf (TreeShape::distinctNames, 320000);
        add ("controller/setComponentState/distinctNames/320000", Call::controllerSetComponentState, largest);
        add ("controller/setState/distinctNames/320000", Call::controllerSetState, largest);
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    juce::String error;
    module = Vst3Module::open (PluginLocation::moduleBinary (PluginLocation::resolveBundle (VANTREL_BENCHMARK_BUNDLE)), error).release();

    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot open the bundle: %s\n", error.toRawUTF8());
        return 1;
    }

    registerCases();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete module;
    return 0;
}
