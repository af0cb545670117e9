/*
 * Tests of how the processor saves and restores its parameters as a block: a magic number, a text
 * length, the XML text and a closing zero byte. They check the exact bytes a new instance writes
 * and how floats appear in the text. They also check that save, restore and save again is stable,
 * that bad blocks change nothing, how values are clamped and snapped, and how unknown content is
 * carried along. Most tests save with getStateInformation and restore through the StateTestSupport
 * helpers, then compare values with allValues or saved bytes with textOf. Other tests count
 * listener calls and watch the engine fields after processBlock.
 */
#include "StateTestSupport.h"

using namespace StateTestSupport;

namespace
{
    // The text a new instance saves: parameters in ID order, each with its default value written
    // as a float.
    const std::string freshText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"
        "<PARAM id=\"filter\" value=\"20000.0\"/>"
        "<PARAM id=\"mix\" value=\"100.0\"/>"
        "<PARAM id=\"sync\" value=\"1.0\"/>"
        "<PARAM id=\"timeBpm\" value=\"13.0\"/>"
        "<PARAM id=\"timeFree\" value=\"200.0\"/>"
        "</PARAMETERS>";
}

TEST (SavedState, NewInstanceSavesExactly240Bytes)
{
    QMVantrelReverseEffectAudioProcessor processor;
    juce::MemoryBlock block;
    // The block starts with junk, so matching 240 bytes shows that the save replaces the contents
    // rather than appending.
    block.append ("junk that must go", 17);
    processor.getStateInformation (block);

    // 8 header bytes + 231 text bytes + 1 zero byte = 240.
    ASSERT_EQ (freshText.size(), 231u);
    // The magic's four bytes, then the length 231 (0xE7), each as writeInt lays it out, lowest
    // byte first.
    std::vector<unsigned char> expected { 0x56, 0x43, 0x32, 0x21, 0xE7, 0x00, 0x00, 0x00 };
    expected.insert (expected.end(), freshText.begin(), freshText.end());
    expected.push_back (0);

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    ASSERT_EQ (block.getSize(), 240u);
    EXPECT_EQ (std::vector<unsigned char> (bytes, bytes + block.getSize()), expected);
}

// Values are written as the float widened to double, so 12.34f appears as 12.34000015258789 and
// whole numbers gain ".0".
TEST (SavedState, ValueTextsShowTheWidenedFloat)
{
    struct Case { const char* id; float value; const char* text; };
    const Case cases[] {
        { "mix", 0.0f, "0.0" },
        { "mix", 50.5f, "50.5" },
        { "mix", 12.34f, "12.34000015258789" },
        { "filter", 1000.0f, "1000.0" },
        { "filter", 20.01f, "20.01000022888184" },
        { "timeFree", 1999.0f, "1999.0" },
        { "sync", 0.0f, "0.0" },
    };

    for (const auto& c : cases)
    {
        QMVantrelReverseEffectAudioProcessor processor;
        setRaw (processor, c.id, c.value);
        const auto expected = std::string ("<PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/>";
        EXPECT_NE (savedText (processor).find (expected), std::string::npos) << c.id << " " << c.value;
    }
}

TEST (SavedState, SaveRestoreSaveGivesTheSameBytesAndValues)
{
    // The empty setting checks the defaults; the others push parameters to their ends and to
    // non-grid values such as 1234.56.
    const std::vector<std::map<juce::String, float>> settings {
        {},
        { { "timeFree", 20.0f }, { "timeBpm", 0.0f }, { "sync", 0.0f }, { "filter", 20.0f }, { "mix", 0.0f } },
        { { "timeFree", 2000.0f }, { "timeBpm", 19.0f }, { "filter", 1234.56f }, { "mix", 12.34f } },
        { { "mix", 50.5f }, { "sync", 0.0f } },
    };

    for (const auto& setting : settings)
    {
        QMVantrelReverseEffectAudioProcessor original;

        for (const auto& [id, value] : setting)
            setRaw (original, id, value);

        juce::MemoryBlock first;
        original.getStateInformation (first);

        QMVantrelReverseEffectAudioProcessor restored;
        restore (restored, first);

        juce::MemoryBlock second;
        restored.getStateInformation (second);

        // Equal bytes mean that restoring and then saving adds, reorders and reformats nothing.
        EXPECT_EQ (first, second) << textOf (first) << "\n" << textOf (second);
        EXPECT_EQ (allValues (restored), allValues (original));
    }
}

TEST (SavedState, RefusedBlocksChangeNothing)
{
    QMVantrelReverseEffectAudioProcessor source;
    setRaw (source, "mix", 10.0f);
    setRaw (source, "timeFree", 1500.0f);
    juce::MemoryBlock valid;
    source.getStateInformation (valid);

    auto withByte = [&valid] (size_t index, unsigned char value)
    {
        auto copy = valid;
        static_cast<unsigned char*> (copy.getData())[index] = value;
        return copy;
    };

    auto truncated = [&valid] (size_t size) { return juce::MemoryBlock (valid.getData(), size); };

    // A size of -1 means the block's own size is passed; any other value is passed as it stands,
    // so a valid block can be sent with a negative size.
    struct Case { const char* name; juce::MemoryBlock block; int size; };
    std::vector<Case> cases;

    // Blocks of 0 to 8 bytes hold at most the header, with no text.
    for (size_t size = 0; size <= 8; ++size)
        cases.push_back ({ "8 bytes or fewer", truncated (size), -1 });

    cases.push_back ({ "negative size", valid, -5 });
    cases.push_back ({ "wrong magic", withByte (0, 0x57), -1 });
    cases.push_back ({ "big-endian magic", withByte (3, 0x56), -1 });
    // Zeroes the four length bytes.
    cases.push_back ({ "length 0", [&] { auto b = valid; std::memset (static_cast<char*> (b.getData()) + 4, 0, 4); return b; }(), -1 });
    // Byte 7 is the top byte of the length, so setting its high bit makes the length negative when
    // read as an int.
    cases.push_back ({ "length with byte 7 at 0x80", withByte (7, 0x80), -1 });
    cases.push_back ({ "length with byte 7 at 0xff", withByte (7, 0xff), -1 });
    cases.push_back ({ "text is not XML", makeBlock ("this is not xml"), -1 });
    cases.push_back ({ "empty text", makeBlock (""), -1 });
    // 60 bytes keep the header and 52 text bytes, ending before the root is closed.
    cases.push_back ({ "text cut inside the root", truncated (60), -1 });
    cases.push_back ({ "other root tag", makeBlock (makeText ("<PARAM id=\"mix\" value=\"50\"/>", "PARAMS")), -1 });
    cases.push_back ({ "longer root tag", makeBlock (makeText ("<PARAM id=\"mix\" value=\"50\"/>", "PARAMETERSX")), -1 });
    // The zero byte lies inside the declared length, ahead of the root element.
    cases.push_back ({ "zero byte before the root", makeBlock (std::string ("<?xml version=\"1.0\"?>\0", 22)
                                                               + makeText ("<PARAM id=\"mix\" value=\"50\"/>")), -1 });

    for (auto& c : cases)
    {
        QMVantrelReverseEffectAudioProcessor processor;
        // Starts from a non-default state so that a refused block that still reset values would be
        // seen.
        restore (processor, valid);
        const auto before = allValues (processor);
        juce::MemoryBlock savedBefore;
        processor.getStateInformation (savedBefore);

        // The listener is attached after the setup restore, so only notifications from the refused
        // block are recorded.
        CountingListener listener (processor.valueTreeState);
        processor.setStateInformation (c.block.getData(), c.size >= 0 ? c.size : (int) c.block.getSize());

        juce::MemoryBlock savedAfter;
        processor.getStateInformation (savedAfter);
        EXPECT_EQ (allValues (processor), before) << c.name;
        EXPECT_TRUE (listener.calls.empty()) << c.name;
        // Equal saves before and after show that the stored tree is untouched too, not only the
        // parameter values.
        EXPECT_EQ (savedAfter, savedBefore) << c.name;
    }
}

TEST (SavedState, NullDataIsRefused)
{
    QMVantrelReverseEffectAudioProcessor processor;
    const auto before = allValues (processor);
    // A null pointer with a plausible size must be refused without reading from it.
    processor.setStateInformation (nullptr, 240);
    EXPECT_EQ (allValues (processor), before);
}

TEST (SavedState, LowerCaseRootIsAcceptedAndKept)
{
    QMVantrelReverseEffectAudioProcessor processor;
    restore (processor, makeBlock (makeText ("<PARAM id=\"mix\" value=\"50\"/>", "parameters")));

    EXPECT_EQ (rawValue (processor, "mix"), 50.0f);
    const auto text = savedText (processor);
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parameters><PARAM id=\"mix\" value=\"50\"/>", 0), 0u) << text;
    // "</parameters>" is 13 characters, the end of the saved text.
    EXPECT_EQ (text.substr (text.size() - 13), "</parameters>");

    // The tree now has that type; the usual upper-case root is still recognised.
    restore (processor, makeBlock (makeText ("<PARAM id=\"mix\" value=\"25\"/>")));
    EXPECT_EQ (rawValue (processor, "mix"), 25.0f);
}

TEST (SavedState, RestoredValuesAreLimitedToRangeAndGrid)
{
    struct Case { const char* id; const char* text; float expected; float startFrom; };
    // Each startFrom differs from the expected result, so a restore that changed nothing would
    // fail.
    const Case cases[] {
        { "timeFree", "5", 20.0f, 200.0f },
        { "timeFree", "2000.4", 2000.0f, 200.0f },
        { "timeFree", "333.5", 334.0f, 200.0f },
        { "mix", "150", 100.0f, 50.0f },
        { "mix", "-3", 0.0f, 50.0f },
        { "mix", "33.333", 33.33f, 50.0f },
        { "timeBpm", "13.6", 14.0f, 13.0f },
        { "timeBpm", "-1", 0.0f, 13.0f },
        { "sync", "0.4", 0.0f, 1.0f },
        { "sync", "0.6", 1.0f, 0.0f },
        { "sync", "7", 1.0f, 0.0f },
        { "filter", "1e9", 20000.0f, 1000.0f },
        { "filter", "10", 20.0f, 1000.0f },
        { "mix", "abc", 0.0f, 50.0f },
        { "mix", "", 0.0f, 50.0f },
        { "mix", "42abc", 42.0f, 50.0f },
        { "mix", "nan", 0.0f, 50.0f },
        { "mix", "inf", 100.0f, 50.0f },
        { "mix", "-inf", 0.0f, 50.0f },
        { "timeFree", "1e39", 2000.0f, 200.0f },
        { "filter", "1e-300", 20.0f, 1000.0f },
        { "mix", "1e99999999999", 100.0f, 50.0f },
        { "mix", "-2.5e+0000000000000000000001", 0.0f, 50.0f },
        { "mix", "7e-99999999999", 0.0f, 50.0f },
        { "mix", "25E0001", 100.0f, 50.0f },
    };

    for (const auto& c : cases)
    {
        QMVantrelReverseEffectAudioProcessor processor;
        setRaw (processor, c.id, c.startFrom);
        restore (processor, makeBlock (makeText (std::string ("<PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/>")));

        // The tolerance allows for grid values such as 33.33 that a float cannot hold exactly.
        EXPECT_NEAR (rawValue (processor, c.id), c.expected, 1.0e-3f) << c.id << " = " << c.text;

        // Whatever was read, the next save restores the same value.
        QMVantrelReverseEffectAudioProcessor second;
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        // A fresh processor restores the save, to check that the clamped or snapped value, not the
        // raw text, is what survives.
        restore (second, saved);
        EXPECT_EQ (allValues (second), allValues (processor)) << c.id << " = " << c.text;
    }
}

TEST (SavedState, ElementWithoutValueSetsTheDefault)
{
    QMVantrelReverseEffectAudioProcessor processor;
    setRaw (processor, "mix", 30.0f);
    setRaw (processor, "timeBpm", 2.0f);
    // mix has no value attribute; timeBpm has only an unrelated attribute.
    restore (processor, makeBlock (makeText ("<PARAM id=\"mix\"/><PARAM id=\"timeBpm\" other=\"1\"/>")));

    EXPECT_EQ (rawValue (processor, "mix"), 100.0f);
    EXPECT_EQ (rawValue (processor, "timeBpm"), 13.0f);
    // The default value is added after the attributes that were already there.
    EXPECT_NE (savedText (processor).find ("<PARAM id=\"timeBpm\" other=\"1\" value=\"13.0\"/>"), std::string::npos);
}

TEST (SavedState, MissingElementKeepsItsValueAndIsSavedLastWithIt)
{
    QMVantrelReverseEffectAudioProcessor processor;
    setRaw (processor, "mix", 40.0f);
    juce::MemoryBlock ignored;
    // A save happens before the restore, so this covers a processor whose state has already been
    // written.
    processor.getStateInformation (ignored);

    restore (processor, makeBlock (makeText ("<PARAM id=\"timeFree\" value=\"300\"/><PARAM id=\"filter\" value=\"500\"/>")));
    EXPECT_EQ (rawValue (processor, "mix"), 40.0f);
    EXPECT_EQ (rawValue (processor, "timeFree"), 300.0f);

    // The restored elements keep their order; the others follow in ID order, each with its value,
    // so that restoring this save brings back the same mix rather than its default.
    EXPECT_EQ (savedText (processor), makeText ("<PARAM id=\"timeFree\" value=\"300\"/>"
                                                "<PARAM id=\"filter\" value=\"500\"/>"
                                                "<PARAM id=\"mix\" value=\"40.0\"/>"
                                                "<PARAM id=\"sync\" value=\"1.0\"/>"
                                                "<PARAM id=\"timeBpm\" value=\"13.0\"/>"));

    QMVantrelReverseEffectAudioProcessor second;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    restore (second, saved);
    // Because the missing parameters are saved with their values, the second processor gets mix 40
    // rather than its default.
    EXPECT_EQ (allValues (second), allValues (processor));
}

TEST (SavedState, UnknownElementsAndAttributesAreCarriedAlong)
{
    QMVantrelReverseEffectAudioProcessor processor;
    // "Mix" differs in case from the mix ID, and the last PARAM has no id, so neither sets a
    // parameter; both are kept with FOO and the note attribute.
    const std::string elements =
        "<PARAM id=\"Mix\" value=\"3\"/>"
        "<FOO bar=\"x &amp; y\"><BAZ/></FOO>"
        "<PARAM id=\"mix\" value=\"100\" note=\"kept\"/>"
        "<PARAM value=\"7\"/>";
    restore (processor, makeBlock (makeText (elements)));

    EXPECT_EQ (rawValue (processor, "mix"), 100.0f);
    const auto text = savedText (processor);
    // The save starts with the restored text minus its 13-character closing tag; the parameters
    // the text lacked follow after that.
    EXPECT_EQ (text.rfind (makeText (elements).substr (0, makeText (elements).size() - 13), 0), 0u) << text;
}

TEST (SavedState, RepeatedAttributesAreReadAndSavedByTheFirst)
{
    QMVantrelReverseEffectAudioProcessor processor;
    // The first of each repeated attribute is used: mix reads 10, and the second element counts as
    // timeFree, not mix.
    restore (processor, makeBlock (makeText ("<PARAM id=\"mix\" value=\"10\" value=\"90\"/>"
                                             "<PARAM id=\"timeFree\" id=\"mix\" value=\"300\"/>")));
    EXPECT_EQ (rawValue (processor, "mix"), 10.0f);
    EXPECT_EQ (rawValue (processor, "timeFree"), 300.0f);

    QMVantrelReverseEffectAudioProcessor second;
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    restore (second, saved);
    EXPECT_EQ (allValues (second), allValues (processor)) << textOf (saved);
}

// A value text that already reads as the current value is saved unchanged; a changed value is
// rewritten as a widened float.
TEST (SavedState, ValueTextThatReadsAsTheValueIsKept)
{
    QMVantrelReverseEffectAudioProcessor processor;
    restore (processor, makeBlock (makeText ("<PARAM id=\"mix\" value=\"50\"/><PARAM id=\"timeFree\" value=\"200.000\"/>")));

    const auto text = savedText (processor);
    EXPECT_NE (text.find ("<PARAM id=\"mix\" value=\"50\"/>"), std::string::npos) << text;
    EXPECT_NE (text.find ("<PARAM id=\"timeFree\" value=\"200.000\"/>"), std::string::npos) << text;

    setRaw (processor, "mix", 60.0f);
    EXPECT_NE (savedText (processor).find ("<PARAM id=\"mix\" value=\"60.0\"/>"), std::string::npos);
}

TEST (SavedState, ListenersRunOncePerChangedParameterInElementOrder)
{
    struct Case { const char* elements; std::vector<juce::String> expectedCalls; };
    // The first case matches the defaults, so no listener is called.
    const Case cases[] {
        { "<PARAM id=\"mix\" value=\"100.0\"/><PARAM id=\"filter\" value=\"20000\"/>", {} },
        { "<PARAM id=\"mix\" value=\"50\"/><PARAM id=\"filter\" value=\"1000\"/>", { "mix", "filter" } },
        { "<PARAM id=\"timeFree\" value=\"300\"/><PARAM id=\"mix\" value=\"150\"/><PARAM id=\"sync\" value=\"0\"/>", { "timeFree", "sync" } },
        { "<PARAM id=\"mix\" value=\"50\"/>", { "mix" } },
        { "<PARAM id=\"mix\" value=\"50\"/><PARAM id=\"mix\" value=\"50\"/><PARAM id=\"mix\" value=\"150\"/>", { "mix", "mix" } },
        { "<PARAM id=\"sync\" value=\"0.9\"/><PARAM id=\"timeBpm\" value=\"13.4\"/>", {} },
    };

    for (const auto& c : cases)
    {
        QMVantrelReverseEffectAudioProcessor processor;
        CountingListener listener (processor.valueTreeState);
        restore (processor, makeBlock (makeText (c.elements)));
        EXPECT_EQ (listener.calls, c.expectedCalls) << c.elements;
    }
}

TEST (SavedState, RestoredValuesReachTheEngineAtTheNextBlock)
{
    QMVantrelReverseEffectAudioProcessor processor;
    // Prepared before restoring, so the values must reach the engine through the next block, not
    // through preparation.
    processor.prepareToPlay (48000.0, 256);
    restore (processor, makeBlock (makeText ("<PARAM id=\"mix\" value=\"50\"/><PARAM id=\"filter\" value=\"1000\"/>"
                                             "<PARAM id=\"sync\" value=\"0\"/><PARAM id=\"timeFree\" value=\"300\"/>")));

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    // One block of silence is enough for the engine fields to take the restored values.
    processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.reverseEngine.mixPercent, 50.0f);
    EXPECT_EQ (processor.reverseEngine.filterFrequency, 1000.0f);
    EXPECT_EQ (processor.reverseEngine.syncValue, 0.0f);
    EXPECT_EQ (processor.reverseEngine.timeFreeMs, 300.0f);
}

TEST (SavedState, RestoreOfTheCurrentValuesKeepsTheCycleRunning)
{
    // Two processors fed the same audio; one restores a state of its current values mid-stream
    // (texts that differ but read as, or are limited to, the same values). Its output and its
    // engine must stay exactly those of the other.
    ProcessorTestSupport::TestPlayHead head; // playing at 120 BPM
    QMVantrelReverseEffectAudioProcessor plain, restored;
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    juce::MidiBuffer midi;
    bool identical = true;

    for (auto* p : { &plain, &restored })
    {
        p->setPlayHead (&head);
        p->prepareToPlay (48000.0, 512);
    }

    CountingListener listener (restored.valueTreeState);

    // Restored at block 60, while the effect is mid-cycle.
    for (int block = 0; block < 100; ++block)
    {
        if (block == 60)
            restore (restored, makeBlock (makeText ("<PARAM id=\"mix\" value=\"100\"/><PARAM id=\"timeBpm\" value=\"13.2\"/>"
                                                    "<PARAM id=\"filter\" value=\"25000\"/>")));

        // Both channels get the same sine, each with its own phase, continuing across blocks so
        // the input has no jumps.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                a.setSample (ch, i, std::sin (0.01f * (float) (block * 512 + i) + (float) ch));

        // processBlock works in place, so b takes a copy of a before either buffer is processed.
        b.makeCopyOf (a);
        plain.processBlock (a, midi);
        restored.processBlock (b, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                identical = identical && a.getSample (ch, i) == b.getSample (ch, i);
    }

    EXPECT_TRUE (identical);
    // No listener call shows that the restore changed no parameter at all.
    EXPECT_TRUE (listener.calls.empty());
    // Equal engine positions show that the restore did not restart the cycle.
    EXPECT_EQ (restored.reverseEngine.position, plain.reverseEngine.position);
}
