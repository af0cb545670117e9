/*
 * Checks the identity a host sees when it scans the built module: factory information, the class
 * table and its bounds, class IDs, parameter IDs and flags, buses, arrangements and programs. The
 * module is opened once in SetUpTestSuite and shared through a static pointer, and each case that
 * needs a component or controller makes a fresh instance from it. Expected class IDs are byte
 * tables chosen at compile time by COM_COMPATIBLE, compared byte by byte through classIdOf.
 * Expected parameter IDs are derived by vst3ParameterId from the parameter's string ID rather than
 * written out, and are then pinned to fixed numbers at the end of the parameter test.
 */
#include "HostFixture.h"
#include "hostkit/HostKit.h"

#include <array>
#include <limits>

using namespace Steinberg;

namespace
{
    using ClassId = std::array<unsigned char, 16>;

    // Copies the 16 bytes of a TUID into a std::array so that class IDs can be compared with
    // EXPECT_EQ and printed on failure.
    ClassId classIdOf (const TUID cid)
    {
        ClassId bytes {};
        std::memcpy (bytes.data(), cid, bytes.size());
        return bytes;
    }

    // JUCE's scheme: W1 = 0xABCDEF01, W2 for the class, W3 = 'Qlmr', W4 = 'Vnrv'. The SDK stores
    // the words in the Windows GUID layout where COM compatibility is on (Windows), and all four
    // big-endian elsewhere, so one class has different bytes on Linux and Windows.
   #if COM_COMPATIBLE
    const ClassId audioModuleId { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA,
                                  0x51, 0x6C, 0x6D, 0x72, 0x56, 0x6E, 0x72, 0x76 };
    // The controller's ID shares the first and last eight bytes with the audio module's and
    // differs only in the class word.
    const ClassId controllerId  { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB,
                                  0x51, 0x6C, 0x6D, 0x72, 0x56, 0x6E, 0x72, 0x76 };
   #else
    const ClassId audioModuleId { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
                                  0x51, 0x6C, 0x6D, 0x72, 0x56, 0x6E, 0x72, 0x76 };
    const ClassId controllerId  { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD,
                                  0x51, 0x6C, 0x6D, 0x72, 0x56, 0x6E, 0x72, 0x76 };
   #endif

    // Derives a parameter's VST3 ID from its string ID with a base-31 string hash. For "mix" (109,
    // 105, 120): 109, then 31·109+105 = 3484, then 31·3484+120 = 108124, the value pinned at the
    // end of the parameter test.
    juce::uint32 vst3ParameterId (const char* id)
    {
        juce::uint32 hash = 0;

        // The hash is unsigned 32-bit, so each step wraps modulo 2^32 instead of overflowing.
        for (auto* c = id; *c != 0; ++c)
            hash = 31u * hash + (juce::uint32) (unsigned char) *c;

        // Clears the top bit so the ID is never negative as a signed 32-bit value; for "filter"
        // the hash 0xB408CB78 becomes 0x3408CB78, that is 872991608.
        return hash & 0x7fffffffu;
    }

    template <typename Interface>
    IPtr<Interface> query (FUnknown* object)
    {
        Interface* result = nullptr;

        // A successful queryInterface hands back a pointer that already holds a reference, so
        // owned() adopts it without adding another; a null object or a refused interface gives an
        // empty IPtr.
        if (object != nullptr && object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) == kResultOk)
            return owned (result);

        return {};
    }
}

/** The built bundle's module, opened once for the suite the way a host scans it. */
class FactoryIdentity : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::String error;
        // release() hands ownership to the suite-wide raw pointer, which TearDownTestSuite
        // deletes. If the open fails, the assertion ends only this setup and module stays null.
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
        // Skips every case when the suite-wide open failed, so no case dereferences a null module.
        if (module == nullptr)
            GTEST_SKIP() << "module not loaded";
    }

    std::unique_ptr<Vst3Module::Instance> makeInstance()
    {
        juce::String error;
        auto instance = module->createInstance (error);

        // Throws instead of asserting because gtest's ASSERT macros return void and cannot be used
        // in a function that returns a value; gtest then reports the exception as a failure of the
        // case.
        if (instance == nullptr)
            throw std::runtime_error (error.toStdString());

        return instance;
    }

    // Shared by every case of the suite; each case must leave the module usable, since it is
    // opened once.
    static inline Vst3Module* module = nullptr;
};

TEST_F (FactoryIdentity, FactoryInformationNamesTheMaker)
{
    PFactoryInfo info {};
    ASSERT_EQ (module->getFactory().getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Quillmoor");
    EXPECT_STREQ (info.url, "https://www.quillmoor.com");
    EXPECT_STREQ (info.email, "support@quillmoor.com");
    EXPECT_EQ (info.flags, 0x10) << "kUnicode only";
}

TEST_F (FactoryIdentity, ClassTableHoldsTheAudioModuleAndTheController)
{
    auto factory2 = module->getFactory2();
    auto factory3 = module->getFactory3();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    struct Expected { const char* category; ClassId cid; };
    const Expected expected[] {
        { "Audio Module Class",         audioModuleId },
        { "Component Controller Class", controllerId },
    };

    // JUCE 7.0.5's client registers no "Plugin Compatibility Class".
    ASSERT_EQ (module->getFactory().countClasses(), 2);

    // Index i of the factory is matched to expected[i], so the audio module must be class 0 and
    // the controller class 1.
    for (int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (expected[i].category);

        PClassInfo info {};
        ASSERT_EQ (module->getFactory().getClassInfo (i, &info), kResultOk);
        EXPECT_STREQ (info.category, expected[i].category);
        EXPECT_STREQ (info.name, "Vantrel");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (classIdOf (info.cid), expected[i].cid);

        // The same class is read again through each wider factory interface, and each must agree
        // on category, name and class ID with the plain one.
        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info2), kResultOk);
        EXPECT_STREQ (info2.category, expected[i].category);
        EXPECT_STREQ (info2.name, "Vantrel");
        EXPECT_STREQ (info2.subCategories, "Fx");
        EXPECT_STREQ (info2.vendor, "Quillmoor");
        EXPECT_STREQ (info2.version, "1.4.0");
        EXPECT_STREQ (info2.sdkVersion, "VST 3.7.2");
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_EQ (classIdOf (info2.cid), expected[i].cid);

        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &infoW), kResultOk);
        EXPECT_EQ (Vst3Text::fromUtf16 (infoW.name), "Vantrel");
        EXPECT_EQ (Vst3Text::fromUtf16 (infoW.vendor), "Quillmoor");
        EXPECT_EQ (Vst3Text::fromUtf16 (infoW.version), "1.4.0");
        EXPECT_EQ (Vst3Text::fromUtf16 (infoW.sdkVersion), "VST 3.7.2");
        EXPECT_STREQ (infoW.subCategories, "Fx");
        EXPECT_EQ (classIdOf (infoW.cid), expected[i].cid);
    }
}

TEST_F (FactoryIdentity, ClassInformationPastTheTableIsRefusedWithoutReading)
{
    auto factory2 = module->getFactory2();
    auto factory3 = module->getFactory3();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    // Hosts that walk past countClasses() or pass garbage must get an error, not a read outside
    // the class table (AddressSanitizer builds catch the read itself).
    for (const int32 index : { 2, 3, 1000, -1, std::numeric_limits<int32>::max(), std::numeric_limits<int32>::min() })
    {
        SCOPED_TRACE (index);

        PClassInfo info {};
        EXPECT_EQ (module->getFactory().getClassInfo (index, &info), kInvalidArgument);
        PClassInfo2 info2 {};
        EXPECT_EQ (factory2->getClassInfo2 (index, &info2), kInvalidArgument);
        PClassInfoW infoW {};
        EXPECT_EQ (factory3->getClassInfoUnicode (index, &infoW), kInvalidArgument);
    }
}

TEST_F (FactoryIdentity, ComponentNamesItsControllerClass)
{
    auto instance = makeInstance();

    TUID cid {};
    ASSERT_EQ (instance->component->getControllerClassId (cid), kResultOk);
    EXPECT_EQ (classIdOf (cid), controllerId);
}

TEST_F (FactoryIdentity, ParametersCarryHashedIdsAndBypassIsFlagged)
{
    auto instance = makeInstance();
    auto& controller = *instance->controller;

    struct Expected { const char* title; juce::uint32 id; int32 stepCount; int32 flags; double defaultValue; };
    // Every parameter is expected automatable; only Bypass adds kIsBypass to it.
    constexpr int32 automatable = Vst::ParameterInfo::kCanAutomate;
    const Expected expected[] {
        { "Time Free", vst3ParameterId ("timeFree"), 1980, automatable, 180.0 / 1980.0 },
        { "Time BPM",  vst3ParameterId ("timeBpm"),  19,   automatable, 13.0 / 19.0 },
        { "Sync",      vst3ParameterId ("sync"),     1,    automatable, 1.0 },
        { "Filter",    vst3ParameterId ("filter"),   0,    automatable, 1.0 },
        { "Mix",       vst3ParameterId ("mix"),      10000, automatable, 1.0 },
        { "Bypass",    0x62797073u,                  1,    automatable | Vst::ParameterInfo::kIsBypass, 0.0 },
    };

    // Exactly six parameters in the order listed, since index i is compared with expected[i].
    ASSERT_EQ (controller.getParameterCount(), 6);

    for (int32 i = 0; i < 6; ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (i, info), kResultOk);
        SCOPED_TRACE (expected[i].title);

        EXPECT_EQ (Vst3Text::fromUtf16 (info.title), expected[i].title);
        EXPECT_EQ (info.id, expected[i].id);
        EXPECT_EQ (Vst3Text::fromUtf16 (info.units), "");
        EXPECT_EQ (info.flags, expected[i].flags);
        EXPECT_EQ (info.flags & Vst::ParameterInfo::kIsProgramChange, 0);
        // Defaults are normalized; a parameter with N steps has its default at k/N, for example 13
        // of 19 steps for Time BPM.
        EXPECT_NEAR (info.defaultNormalizedValue, expected[i].defaultValue, 1.0e-6);
        // A fresh instance must report its default as the current value, so no state has been
        // restored yet.
        EXPECT_NEAR (controller.getParamNormalized (info.id), expected[i].defaultValue, 1.0e-6);
    }

    // The IDs themselves, worked out independently: three of the hashes have the top bit set
    // (0x8427AED9, 0xB1AEA3D2, 0xB408CB78) and lose it.
    EXPECT_EQ (vst3ParameterId ("timeFree"), 69709529u);
    EXPECT_EQ (vst3ParameterId ("timeBpm"), 833528786u);
    EXPECT_EQ (vst3ParameterId ("sync"), 3545755u);
    EXPECT_EQ (vst3ParameterId ("filter"), 872991608u);
    EXPECT_EQ (vst3ParameterId ("mix"), 108124u);
}

TEST_F (FactoryIdentity, ProcessorHasNoTailNoEventBusesAndOneStereoBusEachWay)
{
    auto instance = makeInstance();
    auto& component = *instance->component;
    ASSERT_NE (instance->processor, nullptr);

    EXPECT_EQ (instance->processor->getTailSamples(), Vst::kNoTail);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (component.getBusCount (Vst::kEvent, Vst::kOutput), 0);
    ASSERT_EQ (component.getBusCount (Vst::kAudio, Vst::kInput), 1);
    ASSERT_EQ (component.getBusCount (Vst::kAudio, Vst::kOutput), 1);

    for (auto direction : { Vst::kInput, Vst::kOutput })
    {
        Vst::BusInfo info {};
        ASSERT_EQ (component.getBusInfo (Vst::kAudio, direction, 0, info), kResultOk);
        EXPECT_EQ (Vst3Text::fromUtf16 (info.name), direction == Vst::kInput ? "Input" : "Output");
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (info.busType, Vst::kMain);

        Vst::SpeakerArrangement arrangement = 0;
        ASSERT_EQ (instance->processor->getBusArrangement (direction, 0, arrangement), kResultOk);
        EXPECT_EQ (arrangement, Vst::SpeakerArr::kStereo);
    }

    EXPECT_EQ (instance->processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    // Only 32-bit processing is offered, so a host must not pick 64-bit samples.
    EXPECT_NE (instance->processor->canProcessSampleSize (Vst::kSample64), kResultTrue);
}

TEST_F (FactoryIdentity, HostCanSetMonoOrStereoArrangementsOnly)
{
    auto instance = makeInstance();
    auto& processor = *instance->processor;

    using namespace Vst::SpeakerArr;
    struct Case { const char* what; Vst::SpeakerArrangement in, out; bool accepted; };
    const Case cases[] {
        { "mono to mono",     kMono,   kMono,   true },
        { "stereo to stereo", kStereo, kStereo, true },
        { "mono to stereo",   kMono,   kStereo, false },
        { "stereo to mono",   kStereo, kMono,   false },
        { "left only",        Vst::kSpeakerL, Vst::kSpeakerL, false },
        { "LRC",              k30Music, k30Music, false },
        { "quad",             k40Music, k40Music, false },
        { "5.1",              k51,     k51,     false },
    };

    for (const auto& c : cases)
    {
        // Copies the arrangements because setBusArrangements takes non-const pointers.
        auto in = c.in, out = c.out;
        // Compares the acceptance as a bool with the expected one, so a refusal that should have
        // been an acceptance fails as well as the reverse.
        EXPECT_EQ (processor.setBusArrangements (&in, 1, &out, 1) == kResultTrue, c.accepted) << c.what;
    }

    // After the refusals the last accepted arrangement (stereo) is still in force.
    Vst::SpeakerArrangement input = 0, output = 0;
    // The return values are not checked here; the zero starting values make an unanswered query
    // fail the comparison below.
    processor.getBusArrangement (Vst::kInput, 0, input);
    processor.getBusArrangement (Vst::kOutput, 0, output);
    EXPECT_EQ (input, kStereo);
    EXPECT_EQ (output, kStereo);
}

TEST_F (FactoryIdentity, OneProgramWithAnEmptyNameAndNoProgramParameter)
{
    auto instance = makeInstance();
    // Program lists are reached through IUnitInfo, which the controller must expose.
    auto units = query<Vst::IUnitInfo> (instance->controller);
    ASSERT_NE (units, nullptr);

    // JUCE 7.0.5 publishes a program list whenever the processor has any program.
    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_EQ (list.programCount, 1);
    EXPECT_EQ (Vst3Text::fromUtf16 (list.name), "Factory Presets");

    Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultTrue);
    EXPECT_EQ (Vst3Text::fromUtf16 (name), "");

    // No parameter may be flagged as a program change, since the single program needs no parameter
    // to select it.
    for (int32 i = 0; i < instance->controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        instance->controller->getParameterInfo (i, info);
        EXPECT_EQ (info.flags & Vst::ParameterInfo::kIsProgramChange, 0) << Vst3Text::fromUtf16 (info.title);
    }
}
