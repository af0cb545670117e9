/*
 * Checks the processor's fixed description as a host sees it: which bus layouts it accepts, that
 * setBusesLayout follows the same rule, its name, zero tail and lack of MIDI, and its single
 * program. The local layout helper builds each BusesLayout from plain lists of channel sets so the
 * cases read as one table. Each test makes its own processor, so no state passes between tests.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    // Copies the lists in order, so the first set becomes bus 0; an empty list gives a layout with
    // no bus on that side.
    juce::AudioProcessor::BusesLayout layout (std::vector<Set> inputs, std::vector<Set> outputs)
    {
        juce::AudioProcessor::BusesLayout result;
        // addArray takes a pointer and an int count, hence the cast from the vector's size.
        result.inputBuses.addArray (inputs.data(), (int) inputs.size());
        result.outputBuses.addArray (outputs.data(), (int) outputs.size());
        return result;
    }
}

TEST (Description, BusLayoutsAcceptedAndRefused)
{
    const Set discreteTwo = Set::discreteChannels (2);
    // A set holding only the left channel, built by adding one channel to an empty set; it has one
    // channel like mono but is expected to be refused.
    const Set leftOnly = [] { Set s; s.addChannel (Set::left); return s; }();

    struct Case { const char* name; juce::AudioProcessor::BusesLayout layout; bool accepted; };
    // Only matching mono or stereo on the first input and output bus is expected to pass; the last
    // case expects buses after the first to be ignored, so a 5.1 second input still passes.
    const Case cases[] {
        { "mono to mono", layout ({ Set::mono() }, { Set::mono() }), true },
        { "stereo to stereo", layout ({ Set::stereo() }, { Set::stereo() }), true },
        { "mono to stereo", layout ({ Set::mono() }, { Set::stereo() }), false },
        { "stereo to mono", layout ({ Set::stereo() }, { Set::mono() }), false },
        { "no input bus, stereo out", layout ({}, { Set::stereo() }), false },
        { "disabled input, mono out", layout ({ Set::disabled() }, { Set::mono() }), false },
        { "disabled input and output", layout ({ Set::disabled() }, { Set::disabled() }), false },
        { "two discrete channels", layout ({ discreteTwo }, { discreteTwo }), false },
        { "a single left channel", layout ({ leftOnly }, { leftOnly }), false },
        { "left, right, centre", layout ({ Set::createLCR() }, { Set::createLCR() }), false },
        { "quadraphonic", layout ({ Set::quadraphonic() }, { Set::quadraphonic() }), false },
        { "5.1", layout ({ Set::create5point1() }, { Set::create5point1() }), false },
        { "no bus at all", layout ({}, {}), false },
        { "stereo in, no output bus", layout ({ Set::stereo() }, {}), false },
        { "second buses are not examined", layout ({ Set::mono(), Set::create5point1() }, { Set::mono(), Set::stereo() }), true },
    };

    QMVantrelReverseEffectAudioProcessor processor;

    // The case name is streamed into the failure message so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

TEST (Description, HostsCanSetOnlyTheTwoAcceptedLayouts)
{
    QMVantrelReverseEffectAudioProcessor processor;

    EXPECT_TRUE (processor.setBusesLayout (layout ({ Set::mono() }, { Set::mono() })));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
    // A refused layout must leave the previous mono layout in place, which the unchanged output
    // count of 1 checks.
    EXPECT_FALSE (processor.setBusesLayout (layout ({ Set::mono() }, { Set::stereo() })));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 1);
    EXPECT_TRUE (processor.setBusesLayout (layout ({ Set::stereo() }, { Set::stereo() })));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Description, NameTailAndMidi)
{
    QMVantrelReverseEffectAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Vantrel");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    // The alternate display names hold only the plain name.
    EXPECT_EQ (processor.getAlternateDisplayNames(), juce::StringArray ("Vantrel"));
    // No parameter is offered to the host as the bypass control.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
}

TEST (Description, OneUnnamedProgramThatAlwaysStaysCurrent)
{
    QMVantrelReverseEffectAudioProcessor processor;

    // Out-of-range and negative indices, and renames of any index, are expected to be ignored
    // without error.
    processor.setCurrentProgram (3);
    processor.setCurrentProgram (-1);
    processor.changeProgramName (0, "My Preset");
    processor.changeProgramName (5, "Other");

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (int index : { 0, 1, -1, 5 })
        EXPECT_TRUE (processor.getProgramName (index).isEmpty()) << index;

    // The program calls touch no parameter.
    juce::MemoryBlock fresh, after;
    // Comparing the saved bytes with those from a fresh processor is how the test shows nothing
    // was changed.
    QMVantrelReverseEffectAudioProcessor().getStateInformation (fresh);
    processor.getStateInformation (after);
    EXPECT_EQ (after, fresh);
}
