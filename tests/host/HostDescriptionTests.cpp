/*
 * Checks what a host learns about the bundle, both before and after loading it. Scanning must
 * yield one description; the loaded instance must report its buses and MIDI flags, and each
 * parameter its name, ID, default, texts and text parsing. The first test needs no fixture. The
 * others load through HostedPluginTest, so each case starts from a fresh instance at 48 kHz with
 * 512-sample blocks. expectedParameters is indexed by position, so its rows must stay in the order
 * the host enumerates the plug-in's own parameters.
 */
#include "HostFixture.h"

namespace
{
    struct ExpectedParameter
    {
        const char* name;
        const char* id;
        // Normalised 0 to 1 value the host reads. For example, Time Free runs linearly from 20 to
        // 2000, so its default of 200 gives (200 - 20) / 1980, about 0.0909.
        float defaultValue;
        const char* defaultText;
    };

    // The denominator 19 for Time BPM means twenty choices, 0 to 19; the default is step 13, shown
    // as 1/4.
    const ExpectedParameter expectedParameters[] {
        { "Time Free", "timeFree", (200.0f - 20.0f) / 1980.0f, "200.00" },
        { "Time BPM",  "timeBpm",  13.0f / 19.0f,              "1/4" },
        { "Sync",      "sync",     1.0f,                       "On" },
        { "Filter",    "filter",   1.0f,                       "OFF" },
        { "Mix",       "mix",      1.0f,                       "100.00" },
    };
}

// describe scans the bundle without a processor. It must return exactly one description, and the
// bundle path is printed on failure so a wrongly resolved bundle is easy to spot.
TEST (HostDescription, TheBundleDescribesOneStereoEffectByQuillmoor)
{
    const auto descriptions = PluginHost::describe (bundleUnderTest());
    ASSERT_EQ (descriptions.size(), 1) << bundleUnderTest().getFullPathName();

    const auto& description = *descriptions.getFirst();
    EXPECT_EQ (description.name, "Vantrel");
    EXPECT_EQ (description.descriptiveName, "Vantrel");
    EXPECT_EQ (description.manufacturerName, "Quillmoor");
    EXPECT_EQ (description.version, "1.4.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    // The reported channel counts describe the default stereo layout, even though mono is also
    // accepted (see TheHostCanSetMonoOrStereoButNoOtherLayout).
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostedPluginTest, TheInstanceIsAStereoEffectWithoutMidiOrTail)
{
    auto plugin = loadFresh();

    EXPECT_EQ (plugin->getName(), "Vantrel");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

// The five own parameters come first, in expectedParameters order, followed by the client's
// Bypass, six in all. No Program parameter may appear.
TEST_F (HostedPluginTest, ParametersComeInOrderWithNamesIdsDefaultsAndTextsThenBypass)
{
    auto plugin = loadFresh();
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 6);

    for (int i = 0; i < 5; ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* parameter = parameters[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (parameter->getName (1024), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        // Both the stored default and the live value are checked; the 1e-6 tolerance absorbs float
        // rounding of fractions such as 13/19.
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_NEAR (parameter->getValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);

        // The hosted ID is the VST3 integer ID written as a string, so it is compared with the
        // fixture's recomputed hash of the JUCE ID.
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), juce::String (vst3ParameterId (expected.id)));
    }

    auto* bypass = parameters[5];
    EXPECT_EQ (bypass->getName (1024), "Bypass");
    EXPECT_EQ (plugin->getBypassParameter(), bypass);
    EXPECT_EQ (bypass->getDefaultValue(), 0.0f);
    EXPECT_EQ (bypass->getCurrentValueAsText(), "Off");
    // Bypass is not hashed from a name; its ID is checked against a fixed constant instead.
    EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter*> (bypass)->getParameterID(),
               juce::String (0x62797073u));

    // findParameter returns null when no parameter has that name, so this checks that no Program
    // parameter is exposed.
    EXPECT_EQ (PluginHost::findParameter (*plugin, "Program"), nullptr);
}

// getText converts a normalised value to text without setting the parameter, so range ends and
// inner steps can be probed on a single instance.
TEST_F (HostedPluginTest, ValueTextsAtTheEndsOfEachRange)
{
    auto plugin = loadFresh();

    struct Case { const char* name; float normalised; const char* text; };
    // 18/19 is the step just below the top: step 18 shows 1 BAR and step 19 shows 2 BARS.
    const Case cases[] {
        { "Time Free", 0.0f, "20.00" },
        { "Time Free", 1.0f, "2000.00" },
        { "Time BPM",  0.0f, "1/64 T" },
        { "Time BPM",  1.0f, "2 BARS" },
        { "Time BPM",  18.0f / 19.0f, "1 BAR" },
        { "Sync",      0.0f, "Off" },
        { "Filter",    0.0f, "20.00 Hz" },
        { "Mix",       0.0f, "0" },
        { "Mix",       0.5f, "50.00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parameter (*plugin, c.name).getText (c.normalised, 1024), c.text)
            << c.name << " at " << c.normalised;
}

// setParameterText parses typed text and sets the value; the shown text reveals how it was read.
// Unparsable Time Free text lands on 20.00, 99999 clamps to 2000.00, and -5 for Mix clamps to 0.
TEST_F (HostedPluginTest, ParametersAcceptTheirOwnTextsAndTypedVariants)
{
    auto plugin = loadFresh();

    struct Case { const char* name; const char* typed; const char* shown; };
    const Case cases[] {
        { "Time Free", "150",     "150.00" },
        { "Time Free", "150 ms",  "150.00" },
        { "Time Free", "abc",     "20.00" },
        { "Time Free", "99999",   "2000.00" },
        { "Time BPM",  "1 BAR",   "1 BAR" },
        { "Time BPM",  "1/8 D",   "1/8 D" },
        { "Time BPM",  "1/8T",    "1/64 T" },
        { "Sync",      "Off",     "Off" },
        { "Sync",      "On",      "On" },
        { "Filter",    "2 kHz",   "2.00 kHz" },
        { "Filter",    "500 Hz",  "500.00 Hz" },
        { "Filter",    "500Hz",   "50.00 Hz" },
        { "Filter",    "OFF",     "OFF" },
        { "Filter",    "",        "20.00 Hz" },
        { "Mix",       "50 %",    "50.00" },
        { "Mix",       "0",       "0" },
        { "Mix",       "-5",      "0" },
        { "Mix",       "12.34",   "12.34" },
    };

    for (const auto& c : cases)
    {
        // One instance serves every case, so each typed value replaces whatever the previous case
        // left.
        auto& target = parameter (*plugin, c.name);
        PluginHost::setParameterText (target, c.typed);
        EXPECT_EQ (target.getCurrentValueAsText(), c.shown) << c.name << " given \"" << c.typed << "\"";
    }
}

TEST_F (HostedPluginTest, TheHostCanSetMonoOrStereoButNoOtherLayout)
{
    auto plugin = loadUnprepared();

    using Set = juce::AudioChannelSet;
    const auto layout = [] (const Set& in, const Set& out)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        return result;
    };

    struct Case { const char* what; Set in, out; bool accepted; };
    const Case cases[] {
        { "mono to mono",     Set::mono(),   Set::mono(),   true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo",   Set::mono(),   Set::stereo(), false },
        { "stereo to mono",   Set::stereo(), Set::mono(),   false },
        { "5.1 to 5.1",       Set::create5point1(), Set::create5point1(), false },
        { "quad to quad",     Set::quadraphonic(),  Set::quadraphonic(),  false },
        { "LRC to LRC",       Set::createLCR(),     Set::createLCR(),     false },
        // VST3 hosts may switch buses off whatever the plug-in accepts: the client answers yes,
        // keeps the processor on its last accepted layout and feeds the switched-off input silence.
        { "input switched off", Set::disabled(), Set::stereo(), true },
        { "discrete pair", Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    // checkBusesLayoutSupported only asks the question; the instance keeps its loaded stereo
    // layout throughout this loop.
    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted) << c.what;

    ASSERT_TRUE (PluginHost::setMainLayout (*plugin, Set::mono()));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 1);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);

    // A refused mixed layout must leave mono in place, so the output count stays at 1.
    EXPECT_FALSE (plugin->setBusesLayout (layout (Set::mono(), Set::stereo())));
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);

    ASSERT_TRUE (PluginHost::setMainLayout (*plugin, Set::stereo()));
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
}
