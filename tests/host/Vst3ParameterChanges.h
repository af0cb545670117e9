#pragma once

#include "hostkit/Vst3Sdk.h"

#include <vector>

/**
    The parameter changes a host hands to IAudioProcessor::process: one point at offset 0 for each
    parameter set since the last block, as hosts send values changed between blocks.

    Lives on the host's side for the length of the process call; a plug-in must not keep the
    interface past the call, so the reference count is fixed.
*/
class Vst3ParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    virtual ~Vst3ParameterChanges() = default;

    void set (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalised)
    {
        queues.push_back (Queue { id, normalised });
    }

    void clear()   { queues.clear(); }

    Steinberg::int32 PLUGIN_API getParameterCount() override   { return (Steinberg::int32) queues.size(); }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
    }

    // Only the plug-in's own output changes are added, and this object carries input changes.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID&, Steinberg::int32& index) override
    {
        index = 0;
        return nullptr;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override
    {
        return answer (this, requested, object);
    }

    Steinberg::uint32 PLUGIN_API addRef() override    { return 1; }
    Steinberg::uint32 PLUGIN_API release() override   { return 1; }

private:
    class Queue final : public Steinberg::Vst::IParamValueQueue
    {
    public:
        Queue (Steinberg::Vst::ParamID idToUse, Steinberg::Vst::ParamValue valueToUse)
            : id (idToUse), value (valueToUse) {}

        virtual ~Queue() = default;
        Queue (const Queue&) = default;
        Queue& operator= (const Queue&) = default;

        Steinberg::Vst::ParamID PLUGIN_API getParameterId() override   { return id; }
        Steinberg::int32 PLUGIN_API getPointCount() override            { return 1; }

        Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                Steinberg::Vst::ParamValue& pointValue) override
        {
            if (index != 0)
                return Steinberg::kInvalidArgument;

            sampleOffset = 0;
            pointValue = value;
            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32, Steinberg::Vst::ParamValue, Steinberg::int32& index) override
        {
            index = 0;
            return Steinberg::kResultFalse;
        }

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** object) override
        {
            return answer (this, requested, object);
        }

        Steinberg::uint32 PLUGIN_API addRef() override    { return 1; }
        Steinberg::uint32 PLUGIN_API release() override   { return 1; }

    private:
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    template <typename Interface>
    static Steinberg::tresult answer (Interface* self, const Steinberg::TUID requested, void** object)
    {
        if (Steinberg::FUnknownPrivate::iidEqual (requested, Interface::iid)
            || Steinberg::FUnknownPrivate::iidEqual (requested, Steinberg::FUnknown::iid))
        {
            *object = self;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    std::vector<Queue> queues;
};
