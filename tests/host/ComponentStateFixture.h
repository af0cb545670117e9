#pragma once

#include "Vst3ModuleFixture.h"
#include "hostkit/HostKit.h"

#include <string>
#include <vector>

/** Each case gets a fresh component and controller of the module opened for the suite, and
    hands them states as a host restores a project. */
class ComponentStateTest : public Vst3ModuleTest
{
protected:
    /** Hands the bytes to the component, then to the controller, as a host restores a project. */
    static Steinberg::tresult restore (Vst3Module::Instance& instance, const juce::MemoryBlock& bytes, Vst3ByteStream::Behaviour behaviour = {})
    {
        const auto result = instance.component->setState (Vst3ByteStream::create (bytes, behaviour).get());
        instance.controller->setComponentState (Vst3ByteStream::create (bytes, behaviour).get());
        return result;
    }

    static juce::MemoryBlock stateOf (Vst3Module::Instance& instance)
    {
        auto stream = Vst3ByteStream::create();
        EXPECT_EQ (instance.component->getState (stream.get()), Steinberg::kResultOk);
        return stream->getBytes();
    }

    static std::vector<Steinberg::Vst::ParamValue> valuesOf (Vst3Module::Instance& instance)
    {
        std::vector<Steinberg::Vst::ParamValue> values;

        for (Steinberg::int32 i = 0; i < instance.controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};
            instance.controller->getParameterInfo (i, info);
            values.push_back (instance.controller->getParamNormalized (info.id));
        }

        return values;
    }

    /** Bytes as hexadecimal text, for readable failures. */
    static std::string hex (const juce::MemoryBlock& bytes)
    {
        return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0).toStdString();
    }
};
