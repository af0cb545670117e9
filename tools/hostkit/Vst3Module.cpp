/*
 * Loads a VST3 binary, calls its platform entry point and takes its factory, then builds a
 * component and controller from that factory as a host does. open and the destructor pair the
 * entry and exit calls. createInstance picks the first audio-effect class, initialises the
 * component and controller with a minimal host context and connects their connection points;
 * Instance's destructor disconnects and terminates them. The two helpers wrap each pointer that
 * queryInterface or a factory's createInstance hands back in an IPtr that adopts its reference.
 */
#include "Vst3Module.h"

namespace
{
    using namespace Steinberg;

    // The host context a plug-in receives in initialize(): a name, and no objects to create
    // (JUCE's component and controller find each other through their connection points).
    class MinimalHostApplication final : public Vst::IHostApplication
    {
    public:
        virtual ~MinimalHostApplication() = default;

        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            const juce::String hostName ("Vantrel host kit");
            // The limit passed is in bytes, so the copy fits the 128 UTF-16 units of String128,
            // terminator included.
            hostName.copyToUTF16 (reinterpret_cast<juce::CharPointer_UTF16::CharType*> (name), sizeof (Vst::String128));
            return kResultOk;
        }

        tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
        {
            *object = nullptr;
            // Every creation request is refused with nullptr, so the plug-in gets no objects from
            // this host.
            return kNotImplemented;
        }

        tresult PLUGIN_API queryInterface (const TUID requested, void** object) override
        {
            if (FUnknownPrivate::iidEqual (requested, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual (requested, FUnknown::iid))
            {
                addRef();
                *object = static_cast<Vst::IHostApplication*> (this);
                return kResultOk;
            }

            *object = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override   { return (uint32) ++refCount; }

        uint32 PLUGIN_API release() override
        {
            // refCount starts at 1, and that first reference is adopted by the owned() that wraps
            // a new instance; reaching zero deletes the object.
            const auto remaining = --refCount;

            if (remaining == 0)
                delete this;

            return (uint32) remaining;
        }

    private:
        std::atomic<int> refCount { 1 };
    };

    template <typename Interface>
    IPtr<Interface> queryFrom (FUnknown* object)
    {
        Interface* result = nullptr;

        // queryInterface adds a reference on success, and owned() adopts it. A null object or a
        // refused interface gives an empty IPtr.
        if (object != nullptr && object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) == kResultOk)
            return owned (result);

        return {};
    }

    template <typename Interface>
    IPtr<Interface> createFromFactory (IPluginFactory& factory, const TUID classId)
    {
        void* object = nullptr;

        // The object created by the factory comes with one reference, which owned() takes over
        // without adding another.
        if (factory.createInstance (classId, Interface::iid, &object) == kResultOk && object != nullptr)
            return owned (static_cast<Interface*> (object));

        return {};
    }
}

std::unique_ptr<Vst3Module> Vst3Module::open (const juce::File& binary, juce::String& error)
{
    // module is a unique_ptr, so every early return below destroys it, and its destructor releases
    // whatever was set up so far.
    std::unique_ptr<Vst3Module> module (new Vst3Module());

    if (! module->library.open (binary.getFullPathName()))
    {
        error = "cannot load " + binary.getFullPathName();
        return nullptr;
    }

    // The platform's module entry comes before GetPluginFactory, as the VST3 module rules require.
   #if JUCE_WINDOWS
    if (auto* initDll = reinterpret_cast<bool (*)()> (module->library.getFunction ("InitDll")))
        module->entered = initDll();
   #elif JUCE_LINUX || JUCE_BSD
    // entered keeps the entry function's result, and only true makes the destructor call the
    // matching exit. On platforms other than these two, neither is called and entered stays false.
    if (auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (module->library.getFunction ("ModuleEntry")))
        module->entered = moduleEntry (module->library.getNativeHandle());
   #endif

    using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*)();
    auto* getFactory = reinterpret_cast<GetFactory> (module->library.getFunction ("GetPluginFactory"));

    if (getFactory == nullptr)
    {
        error = "no GetPluginFactory in " + binary.getFullPathName();
        return nullptr;
    }

    // The raw pointer holds the reference that GetPluginFactory returns, and the destructor
    // releases it.
    module->factory = getFactory();

    if (module->factory == nullptr)
    {
        error = "GetPluginFactory returned no factory";
        return nullptr;
    }

    return module;
}

Vst3Module::~Vst3Module()
{
    // The factory is released before the exit function runs, so the host's last factory reference
    // is gone by the time the module exits.
    if (factory != nullptr)
        factory->release();

    if (entered)
    {
       #if JUCE_WINDOWS
        if (auto* exitDll = reinterpret_cast<bool (*)()> (library.getFunction ("ExitDll")))
            exitDll();
       #elif JUCE_LINUX || JUCE_BSD
        if (auto* moduleExit = reinterpret_cast<bool (*)()> (library.getFunction ("ModuleExit")))
            moduleExit();
       #endif
    }
}

Steinberg::IPtr<Steinberg::IPluginFactory2> Vst3Module::getFactory2() const
{
    return queryFrom<Steinberg::IPluginFactory2> (factory);
}

Steinberg::IPtr<Steinberg::IPluginFactory3> Vst3Module::getFactory3() const
{
    return queryFrom<Steinberg::IPluginFactory3> (factory);
}

std::unique_ptr<Vst3Module::Instance> Vst3Module::createInstance (juce::String& error) const
{
    using namespace Steinberg;

    auto instance = std::make_unique<Instance>();
    // The Instance keeps the host context, so it lives through both initialize calls and the later
    // terminate calls.
    instance->hostContext = owned (static_cast<FUnknown*> (new MinimalHostApplication()));

    // Classes are tried in order until one of the audio-effect category yields a component, and a
    // class whose creation fails is skipped. The comparison is bounded by the category field's
    // size, so a category that fills the field without a terminating zero is still compared safely
    // within it.
    for (int32 i = 0; i < factory->countClasses() && instance->component == nullptr; ++i)
    {
        PClassInfo info {};

        if (factory->getClassInfo (i, &info) == kResultOk
            && std::strncmp (info.category, kVstAudioEffectClass, PClassInfo::kCategorySize) == 0)
            instance->component = createFromFactory<Vst::IComponent> (*factory, info.cid);
    }

    if (instance->component == nullptr || instance->component->initialize (instance->hostContext) != kResultOk)
    {
        error = "no audio module class could be created and initialised";
        return nullptr;
    }

    // processor may stay empty, because nothing later in createInstance requires it.
    instance->processor = queryFrom<Vst::IAudioProcessor> (instance->component);

    TUID controllerId {};

    // When the component names a controller class, the controller is made from that class.
    // Otherwise the component itself is asked for IEditController, for plug-ins where one object
    // plays both parts.
    if (instance->component->getControllerClassId (controllerId) == kResultOk)
        instance->controller = createFromFactory<Vst::IEditController> (*factory, controllerId);

    if (instance->controller == nullptr)
        instance->controller = queryFrom<Vst::IEditController> (instance->component);

    if (instance->controller == nullptr || instance->controller->initialize (instance->hostContext) != kResultOk)
    {
        error = "no edit controller could be created and initialised";
        return nullptr;
    }

    instance->componentConnection = queryFrom<Vst::IConnectionPoint> (instance->component);
    instance->controllerConnection = queryFrom<Vst::IConnectionPoint> (instance->controller);

    // The two are connected to each other only when both offer a connection point. Otherwise they
    // stay unconnected, and createInstance still succeeds.
    if (instance->componentConnection != nullptr && instance->controllerConnection != nullptr)
    {
        instance->componentConnection->connect (instance->controllerConnection);
        instance->controllerConnection->connect (instance->componentConnection);
    }

    return instance;
}

Vst3Module::Instance::~Instance()
{
    // Disconnection comes before terminate, and the controller is terminated before the component,
    // the reverse of the order in which they were set up.
    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    if (controller != nullptr)
        controller->terminate();

    if (component != nullptr)
        component->terminate();
}

namespace Vst3Text
{
juce::String fromUtf16 (const Steinberg::Vst::TChar* text)
{
    // The text must end with a zero unit, which is where the conversion stops.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

juce::String fromAscii (const char* text, size_t capacity)
{
    // strnlen stops at capacity, so a field that fills its array without a terminating zero still
    // yields at most capacity characters.
    return juce::String (text, strnlen (text, capacity));
}
}
