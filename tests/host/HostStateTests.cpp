/*
 * Checks both directions of plug-in state: what the plug-in hands the host, and what it does with
 * a state handed back. The cases are a fresh state's byte layout, a round trip between two
 * instances, a stored project state that must keep loading, and malformed states that must change
 * nothing. componentStateOf extracts the component part of a host state;
 * hostStateWithComponentState wraps a component part so setStateInformation receives it as a host
 * would pass it. Parameters are compared through their displayed texts, in host order with Bypass
 * last.
 */
#include "HostFixture.h"

namespace
{
    // Names in host parameter order, used only to label failures in the value loop.
    const char* const parameterNames[] { "Time Free", "Time BPM", "Sync", "Filter", "Mix", "Bypass" };

    // Current text of every parameter in enumeration order; comparing two such lists checks all
    // six values at once, Bypass included.
    juce::StringArray textsOf (juce::AudioProcessor& instance)
    {
        juce::StringArray texts;

        for (auto* parameter : instance.getParameters())
            texts.add (parameter->getCurrentValueAsText());

        return texts;
    }

    juce::MemoryBlock fromHex (const char* hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    }

    // The component state Vantrel 1.4.0 stored in a project, as the host read it from the plug-in:
    // our block (Time Free 345, Time BPM "1/8 D", Sync off, Filter 1500 Hz, Mix 37.5) followed by the
    // VST3 client's own record (Bypass on), which ends with "JUCEPrivateData".
    const char* const projectComponentState =
        "56433221e50000003c3f786d6c2076657273696f6e3d22312e302220656e636f64696e673d225554462d38223f3e20"
        "3c504152414d45544552533e3c504152414d2069643d2266696c746572222076616c75653d22313530302e30222f3e"
        "3c504152414d2069643d226d6978222076616c75653d2233372e35222f3e3c504152414d2069643d2273796e632220"
        "76616c75653d22302e30222f3e3c504152414d2069643d2274696d6542706d222076616c75653d2231312e30222f3e"
        "3c504152414d2069643d2274696d6546726565222076616c75653d223334352e30222f3e3c2f504152414d45544552"
        "533e0000000000000000004a554345507269766174654461746100010142797061737300010102001d000000000000"
        "004a5543455072697661746544617461";

    // XML stored by a fresh instance, with values in plain units (Time Free 200, Mix 100) and
    // elements ordered alphabetically by id.
    const juce::String freshStateText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"
        "<PARAM id=\"filter\" value=\"20000.0\"/><PARAM id=\"mix\" value=\"100.0\"/>"
        "<PARAM id=\"sync\" value=\"1.0\"/><PARAM id=\"timeBpm\" value=\"13.0\"/>"
        "<PARAM id=\"timeFree\" value=\"200.0\"/></PARAMETERS>";
}

// Layout of a fresh component state: 8 header bytes, 231 bytes of XML from offset 8, a zero byte
// at 239, then the client's record from 240.
TEST_F (HostedPluginTest, AFreshInstanceStoresOurBlockThenTheClientsRecord)
{
    auto plugin = loadFresh();
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);

    const auto component = PluginHost::componentStateOf (hostState);
    // More than 240 bytes, so the reads at offsets 239 and 240 stay in range.
    ASSERT_GT (component.getSize(), 240u);
    const auto* bytes = static_cast<const unsigned char*> (component.getData());

    const unsigned char header[] { 0x56, 0x43, 0x32, 0x21, 0xE7, 0x00, 0x00, 0x00 };
    EXPECT_EQ (std::memcmp (bytes, header, sizeof (header)), 0);
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), 231), freshStateText);
    EXPECT_EQ (bytes[239], 0);

    // The client's record: eight zero bytes, its tree, the tree's size, then its identifier.
    const juce::String identifier ("JUCEPrivateData");
    const auto size = component.getSize();
    // The identifier takes the last 15 bytes, the length of JUCEPrivateData without a terminator.
    EXPECT_EQ (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + size - 15), 15), identifier);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (bytes + 240), 0);
    const auto recordSize = juce::ByteOrder::littleEndianInt64 (bytes + size - 15 - 8);
    // The parts must add up exactly: 240, eight zero bytes, the tree, its 8-byte size and the
    // 15-byte identifier. For example, a 60-byte tree makes a 331-byte state.
    EXPECT_EQ ((size_t) recordSize + 240 + 8 + 8 + 15, size);
}

TEST_F (HostedPluginTest, AStateSavedByTheHostRestoresIntoAFreshInstance)
{
    auto original = loadFresh();
    PluginHost::setParameterText (parameter (*original, "Time Free"), "1234");
    PluginHost::setParameterText (parameter (*original, "Time BPM"), "2 BARS");
    PluginHost::setParameterText (parameter (*original, "Sync"), "Off");
    PluginHost::setParameterText (parameter (*original, "Filter"), "750 Hz");
    PluginHost::setParameterText (parameter (*original, "Mix"), "0");

    juce::MemoryBlock saved;
    original->getStateInformation (saved);

    auto restored = loadFresh();
    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    // Bypass was never touched, so it stays Off; Mix 0 is shown without decimals.
    const juce::StringArray expected { "1234.00", "2 BARS", "Off", "750.00 Hz", "0", "Off" };
    EXPECT_EQ (textsOf (*original), expected);
    EXPECT_EQ (textsOf (*restored), expected);

    // Normalised values are compared exactly, because two different values can round to the same
    // text.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (restored->getParameters()[i]->getValue(), original->getParameters()[i]->getValue()) << parameterNames[i];

    juce::MemoryBlock savedAgain;
    restored->getStateInformation (savedAgain);
    // Saving the restored instance must give the same component bytes, so repeated load-and-save
    // cycles do not drift.
    EXPECT_EQ (PluginHost::componentStateOf (savedAgain), PluginHost::componentStateOf (saved));

    // The processor itself runs with the restored values: at mix 0 the playing output is the input.
    ManualPlayHead playHead;
    juce::AudioBuffer<float> input (2, 4096);
    juce::Random random (7);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (channel, i, random.nextFloat() - 0.5f);

    const auto output = PluginHost::render (*restored, playHead, input, blockSize);
    EXPECT_EQ (output.getMagnitude (0, 0, 4096), input.getMagnitude (0, 0, 4096));
    EXPECT_EQ (juce::FloatVectorOperations::findMinAndMax (output.getReadPointer (1), 4096),
               juce::FloatVectorOperations::findMinAndMax (input.getReadPointer (1), 4096));
}

// A stored state must load the same texts with or without the client's record. Only Bypass
// differs, since its value lives in that record.
TEST_F (HostedPluginTest, AProjectSavedByThisVersionStaysReadable)
{
    struct Case { const char* what; juce::MemoryBlock component; juce::StringArray texts; };

    // The same block without the client's record, as a host that strips it, or another format, keeps it.
    auto bareBlock = fromHex (projectComponentState);
    bareBlock.setSize (9 + 0xE5);

    const Case cases[] {
        { "with the client's record", fromHex (projectComponentState), { "345.00", "1/8 D", "Off", "1.50 kHz", "37.50", "On" } },
        { "our block alone",          bareBlock,                       { "345.00", "1/8 D", "Off", "1.50 kHz", "37.50", "Off" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = loadFresh();
        const auto hostState = PluginHost::hostStateWithComponentState (c.component);
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        EXPECT_EQ (textsOf (*plugin), c.texts);
    }
}

// Mix is moved to 42 first, so a malformed state that reset values to defaults would also be
// caught.
TEST_F (HostedPluginTest, ABrokenStateLeavesTheValuesAlone)
{
    struct Case { const char* what; juce::MemoryBlock component; };

    auto truncated = fromHex (projectComponentState);
    // Twenty bytes: a valid start whose XML is cut off.
    truncated.setSize (20);

    juce::MemoryBlock otherRoot;
    // Valid JUCE binary XML, but with a root element other than the one the plug-in writes.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SETTINGS"), otherRoot);

    const Case cases[] {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock ("VC2!\x10\0\0\0", 8) },
        { "truncated", truncated },
        { "another root", otherRoot },
        { "noise", fromHex ("0123456789abcdef0123456789abcdef") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto plugin = loadFresh();
        PluginHost::setParameterText (parameter (*plugin, "Mix"), "42");
        const auto before = textsOf (*plugin);

        const auto hostState = PluginHost::hostStateWithComponentState (c.component);
        plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        EXPECT_EQ (textsOf (*plugin), before);
    }
}
