#pragma once

#include "Vst3Sdk.h"

#include <memory>

/**
    A VST3 module opened directly through the SDK's interfaces, below JUCE's hosting layer: what
    a host reads from GetPluginFactory before it makes any instance (factory information, class
    table) and a component with its controller, initialised and connected as a host does.
*/
class Vst3Module
{
public:
    /** Opens the module binary (the shared object or DLL inside the bundle), runs its platform
        entry point and gets its factory; nullptr with the reason in error if any step fails. */
    static std::unique_ptr<Vst3Module> open (const juce::File& binary, juce::String& error);

    ~Vst3Module();

    Steinberg::IPluginFactory& getFactory() const noexcept   { return *factory; }

    /** The factory's IPluginFactory2 (class information with subcategories and versions), or nullptr. */
    Steinberg::IPtr<Steinberg::IPluginFactory2> getFactory2() const;

    /** The factory's IPluginFactory3 (Unicode class information), or nullptr. */
    Steinberg::IPtr<Steinberg::IPluginFactory3> getFactory3() const;

    /** A component of the first audio module class with its controller, both initialised with a
        host context and connected to each other, as hosts set a plug-in up. */
    struct Instance
    {
        Steinberg::IPtr<Steinberg::Vst::IComponent> component;
        Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
        Steinberg::IPtr<Steinberg::Vst::IEditController> controller;

        ~Instance();

        Instance() = default;
        Instance (const Instance&) = delete;
        Instance& operator= (const Instance&) = delete;

    private:
        friend class Vst3Module;
        Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection, controllerConnection;
        Steinberg::IPtr<Steinberg::FUnknown> hostContext;
    };

    /** Makes an Instance; nullptr with the reason in error if the module offers none. */
    std::unique_ptr<Instance> createInstance (juce::String& error) const;

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

private:
    Vst3Module() = default;

    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* factory = nullptr;
    bool entered = false;
};

/** Text helpers for the SDK's fixed-size strings. */
namespace Vst3Text
{
    juce::String fromUtf16 (const Steinberg::Vst::TChar* text);
    juce::String fromAscii (const char* text, size_t capacity);
}
