#pragma once

#include "HostFixture.h"
#include "hostkit/Vst3Module.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

/**
    The host's side of IAudioProcessor::process, built by hand: parameter changes with fixed
    capacity (adding to them never allocates, so a count of allocations across a process call
    sees only the plug-in's), a process context, and the audio buses of one block.
*/
namespace Vst3Processing
{
using namespace Steinberg;

/** Host-owned objects handed to the plug-in by pointer; the reference count is not theirs to end. */
template <typename Interface>
class HostOwned : public Interface
{
public:
    virtual ~HostOwned() = default;

    tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
    {
        if (FUnknownPrivate::iidEqual (requested, Interface::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
        {
            *object = this;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override   { return 1; }
    uint32 PLUGIN_API release() override  { return 1; }
};

class ParameterQueue final : public HostOwned<Vst::IParamValueQueue>
{
public:
    Vst::ParamID PLUGIN_API getParameterId() override   { return id; }
    int32 PLUGIN_API getPointCount() override           { return numPoints; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= numPoints)
            return kResultFalse;

        sampleOffset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return kResultTrue;
    }

    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        if (numPoints == (int32) points.size())
            return kResultFalse;

        index = numPoints++;
        points[(size_t) index] = { sampleOffset, value };
        return kResultTrue;
    }

    void reset (Vst::ParamID newId)   { id = newId; numPoints = 0; }

private:
    struct Point { int32 offset = 0; Vst::ParamValue value = 0.0; };
    std::array<Point, 16> points {};
    int32 numPoints = 0;
    Vst::ParamID id = 0;
};

class ParameterChanges final : public HostOwned<Vst::IParameterChanges>
{
public:
    int32 PLUGIN_API getParameterCount() override   { return numQueues; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < numQueues ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (index = 0; index < numQueues; ++index)
            if (queues[(size_t) index].getParameterId() == id)
                return &queues[(size_t) index];

        if (numQueues == (int32) queues.size())
            return nullptr;

        index = numQueues++;
        queues[(size_t) index].reset (id);
        return &queues[(size_t) index];
    }

    /** Adds one point for a parameter (several points of one parameter go into one queue). */
    void add (Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset = 0)
    {
        int32 index = 0;

        if (auto* queue = addParameterData (id, index))
            queue->addPoint (sampleOffset, value, index);
    }

    void clear()   { numQueues = 0; }

private:
    std::array<ParameterQueue, 16> queues {};
    int32 numQueues = 0;
};

/** A playing transport at a valid tempo, starting at sample 0. */
inline Vst::ProcessContext playingContext (double sampleRate, double bpm)
{
    Vst::ProcessContext context {};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
    context.sampleRate = sampleRate;
    context.tempo = bpm;
    return context;
}

/** The set-up a host makes while the component is inactive: arrangement, format, buses on. */
inline bool configure (Vst3Module::Instance& instance, double sampleRate, int32 maxSamplesPerBlock,
                       Vst::SpeakerArrangement arrangement = Vst::SpeakerArr::kStereo)
{
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, sampleRate };

    auto in = arrangement, out = arrangement;
    return instance.processor->setBusArrangements (&in, 1, &out, 1) == kResultTrue
        && instance.processor->setupProcessing (setup) == kResultOk
        && instance.component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultTrue
        && instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultTrue;
}

/** Switches a configured component on for processing. */
inline bool start (Vst3Module::Instance& instance)
{
    return instance.component->setActive (true) == kResultOk
        && instance.processor->setProcessing (true) == kResultOk;
}

/** Sets the component up for processing as a host does: configure, then start. */
inline bool prepare (Vst3Module::Instance& instance, double sampleRate, int32 maxSamplesPerBlock,
                     Vst::SpeakerArrangement arrangement = Vst::SpeakerArr::kStereo)
{
    return configure (instance, sampleRate, maxSamplesPerBlock, arrangement) && start (instance);
}

/** One block between host buffers: channel pointers into the caller's input and output storage. */
class Block
{
public:
    Block (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start, int numSamples)
    {
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            inputChannels.push_back (const_cast<float*> (input.getReadPointer (channel, start)));

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            outputChannels.push_back (output.getWritePointer (channel, start));

        inputBus.numChannels = (int32) inputChannels.size();
        inputBus.channelBuffers32 = inputChannels.data();
        outputBus.numChannels = (int32) outputChannels.size();
        outputBus.channelBuffers32 = outputChannels.data();

        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
    }

    Vst::ProcessData data;

    Block (const Block&) = delete;
    Block& operator= (const Block&) = delete;

private:
    std::vector<float*> inputChannels, outputChannels;
    Vst::AudioBusBuffers inputBus, outputBus;
};

/** Runs a whole signal through process() in blocks of the given length (the last one shorter);
    the parameter changes, if any, go with the first block; the context advances block by block. */
inline juce::AudioBuffer<float> render (Vst::IAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                        int blockLength, Vst::ProcessContext context,
                                        Vst::IParameterChanges* firstChanges = nullptr, bool inPlace = false)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());

    if (inPlace)
        output.makeCopyOf (input);
    else
        output.clear();

    for (int start = 0; start < input.getNumSamples(); start += blockLength)
    {
        Block block (inPlace ? output : input, output, start, juce::jmin (blockLength, input.getNumSamples() - start));
        block.data.processContext = &context;
        block.data.inputParameterChanges = start == 0 ? firstChanges : nullptr;

        if (processor.process (block.data) != kResultOk)
            ADD_FAILURE() << "process refused the block at " << start;

        context.projectTimeSamples += block.data.numSamples;
        context.continousTimeSamples += block.data.numSamples;
    }

    return output;
}

/** The built bundle's module, opened once per suite as a host scans it, and instances of it. */
class ModuleTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::String error;
        module = Vst3Module::open (PluginLocation::moduleBinary (bundleUnderTest()), error).release();
        ASSERT_NE (module, nullptr) << error;
    }

    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    void SetUp() override
    {
        if (module == nullptr)
            GTEST_SKIP() << "module not loaded";
    }

    static std::unique_ptr<Vst3Module::Instance> makeInstance()
    {
        juce::String error;
        auto instance = module->createInstance (error);

        if (instance == nullptr)
            throw std::runtime_error (error.toStdString());

        return instance;
    }

    static inline Vst3Module* module = nullptr;
};

/** The VST3 ID of a parameter: JUCE's hash of its ID string, top bit cleared. */
inline Vst::ParamID parameterId (const char* id)
{
    juce::uint32 hash = 0;

    for (auto* c = id; *c != 0; ++c)
        hash = 31u * hash + (juce::uint32) (unsigned char) *c;

    return hash & 0x7fffffffu;
}
}
