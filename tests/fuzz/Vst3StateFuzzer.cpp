// Feeds arbitrary bytes to the VST3 component's setState, as a host restoring a project does,
// through this flavour's Vantrel.vst3 (the shipped client with its patches, built with the same
// sanitizers), then to the controller's setComponentState and setState. Checks that every
// parameter stays normalised, that a stream that hides its size and gives a few bytes at a time
// brings about the same state, and that the state saved afterwards restores to the same bytes.
#include "hostkit/HostKit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

using namespace Steinberg;

namespace
{
    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "FUZZ CHECK FAILED: %s\n", what);
        std::abort();
    }

    // Opened once and never closed: libFuzzer leaves through exit().
    Vst3Module* module = nullptr;

    std::unique_ptr<Vst3Module::Instance> makeInstance()
    {
        juce::String error;
        auto instance = module->createInstance (error);

        if (instance == nullptr)
            fail (error.toRawUTF8());

        return instance;
    }

    tresult restore (Vst3Module::Instance& instance, const juce::MemoryBlock& bytes, Vst3ByteStream::Behaviour behaviour)
    {
        const auto result = instance.component->setState (Vst3ByteStream::create (bytes, behaviour).get());
        instance.controller->setComponentState (Vst3ByteStream::create (bytes, behaviour).get());
        return result;
    }

    juce::MemoryBlock stateOf (Vst3Module::Instance& instance)
    {
        auto stream = Vst3ByteStream::create();

        if (instance.component->getState (stream.get()) != kResultOk)
            fail ("getState refused");

        return stream->getBytes();
    }

    void checkParameters (Vst3Module::Instance& instance)
    {
        for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            instance.controller->getParameterInfo (i, info);
            const auto value = instance.controller->getParamNormalized (info.id);

            if (! std::isfinite (value) || value < 0.0 || value > 1.0)
                fail ("normalised value outside 0 to 1");
        }
    }

    constexpr Vst3ByteStream::Behaviour sizedWhole { true, std::numeric_limits<int32>::max() };
    constexpr Vst3ByteStream::Behaviour unsizedInPieces { false, 61 };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::String error;
    module = Vst3Module::open (PluginLocation::moduleBinary (PluginLocation::resolveBundle (VANTREL_FUZZ_BUNDLE)), error).release();

    if (module == nullptr)
        fail (error.toRawUTF8());

    // One instance stays open, as in a host's session: on Linux the client runs its own message
    // thread while any instance exists, and would otherwise start and stop it for every input.
    makeInstance().release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock bytes (data, size);

    auto instance = makeInstance();
    const auto result = restore (*instance, bytes, sizedWhole);

    // Nothing to read is refused; bytes are taken or ignored.
    if (result != (size == 0 ? kResultFalse : kResultOk))
        fail ("setState answered otherwise than kResultOk for bytes, kResultFalse for none");

    // The controller reads its values from the component; its own state is empty.
    instance->controller->setState (Vst3ByteStream::create (bytes, sizedWhole).get());
    checkParameters (*instance);
    const auto saved = stateOf (*instance);

    auto pieceByPiece = makeInstance();
    restore (*pieceByPiece, bytes, unsizedInPieces);

    if (stateOf (*pieceByPiece) != saved)
        fail ("the same bytes delivered in pieces bring about another state");

    auto again = makeInstance();
    restore (*again, saved, sizedWhole);

    if (stateOf (*again) != saved)
        fail ("a saved state restores another state");

    return 0;
}
