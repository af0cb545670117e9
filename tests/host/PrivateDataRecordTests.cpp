// The VST3 client's private-data record at the end of a component state holds a tree, of which
// the client uses the type and one property, Bypass (it writes no other). Whatever the tree
// holds, restoring comes to the outcome that JUCE's own tree reader gives it: a tree of another
// type makes the state unreadable, so the current values stay; otherwise our block is restored
// and Bypass takes the value that the tree would hold (the last one given for it). Large trees
// of every shape are read whole; how long that takes is measured by the state reading benchmark.
#include "ComponentStateFixture.h"

using namespace Steinberg;
using StateRecords::TreeShape;

namespace
{
    constexpr juce::uint8 intMarker = 1, boolTrueMarker = 2, arrayMarker = 7;

    template <typename Write>
    juce::MemoryBlock written (Write&& write)
    {
        juce::MemoryOutputStream out;
        write (out);
        return out.getMemoryBlock();
    }

    /** A tree of the given type with the given property bytes (names and values, as a damaged
        file may hold them) and the given count of properties, without children. */
    juce::MemoryBlock tree (const char* type, int numProperties, const juce::MemoryBlock& properties)
    {
        return written ([&] (juce::OutputStream& out)
        {
            out.writeString (type);
            out.writeCompressedInt (numProperties);
            out << properties;
            out.writeCompressedInt (0);
        });
    }

    juce::MemoryBlock property (const juce::String& name, const juce::var& value)
    {
        return written ([&] (juce::OutputStream& out)
        {
            out.writeString (name);
            value.writeToStream (out);
        });
    }

    juce::MemoryBlock concatenated (std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryOutputStream result;

        for (const auto& part : parts)
            result << part;

        return result.getMemoryBlock();
    }

    juce::MemoryBlock privateData (std::initializer_list<juce::MemoryBlock> properties)
    {
        return tree (StateRecords::privateDataType, (int) properties.size(), concatenated (properties));
    }

    juce::MemoryBlock rawBytes (std::initializer_list<juce::uint8> bytes)
    {
        juce::MemoryBlock block;

        for (auto byte : bytes)
            block.append (&byte, 1);

        return block;
    }

    /** Our block, different from the state each case starts from. */
    const juce::MemoryBlock& blockB()
    {
        static const auto block = StateRecords::processorBlock (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMETERS><PARAM id=\"filter\" value=\"750.0\"/>"
            "<PARAM id=\"mix\" value=\"80.0\"/><PARAM id=\"sync\" value=\"1.0\"/><PARAM id=\"timeBpm\" value=\"13.0\"/>"
            "<PARAM id=\"timeFree\" value=\"200.0\"/></PARAMETERS>\n");
        return block;
    }

    juce::MemoryBlock stateA()
    {
        return StateRecords::withRecord (StateRecords::processorBlock (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMETERS><PARAM id=\"filter\" value=\"1500.0\"/>"
            "<PARAM id=\"mix\" value=\"37.5\"/><PARAM id=\"sync\" value=\"0.0\"/><PARAM id=\"timeBpm\" value=\"11.0\"/>"
            "<PARAM id=\"timeFree\" value=\"345.0\"/></PARAMETERS>\n"),
            privateData ({ property ("Bypass", true) }));
    }
}

class PrivateDataRecord : public ComponentStateTest
{
protected:
    /** The state after restoring state A, then our block B with a record around the tree. */
    static juce::MemoryBlock stateAfterRestoring (const juce::MemoryBlock& treeBytes)
    {
        auto instance = makeInstance();
        EXPECT_EQ (restore (*instance, stateA()), kResultOk);
        EXPECT_EQ (restore (*instance, StateRecords::withRecord (blockB(), treeBytes)), kResultOk);
        return stateOf (*instance);
    }

    /** The state an instance saves after restoring our block B with Bypass as given. */
    static juce::MemoryBlock stateBWithBypass (bool bypassed)
    {
        auto instance = makeInstance();
        EXPECT_EQ (restore (*instance, StateRecords::withRecord (blockB(), privateData ({ property ("Bypass", bypassed) }))), kResultOk);
        return stateOf (*instance);
    }

    static juce::MemoryBlock savedStateA()
    {
        auto instance = makeInstance();
        EXPECT_EQ (restore (*instance, stateA()), kResultOk);
        return stateOf (*instance);
    }
};

TEST_F (PrivateDataRecord, EveryTreeComesToTheOutcomeOfJucesTreeReader)
{
    struct Case { const char* what; juce::MemoryBlock tree; };

    // "Bypass" with its B in an overlong two-byte form: JUCE's strings compare it as "Bypass".
    const auto overlongBypass = concatenated ({ rawBytes ({ 0xc1, 0x82 }), property ("ypass", true) });

    const Case cases[] {
        { "the client's own, on",          privateData ({ property ("Bypass", true) }) },
        { "the client's own, off",         privateData ({ property ("Bypass", false) }) },
        { "no Bypass",                     privateData ({ property ("Other", true) }) },
        { "on, then off",                  privateData ({ property ("Bypass", true), property ("Bypass", false) }) },
        { "off, then on",                  privateData ({ property ("Bypass", false), property ("Other", 1), property ("Bypass", true) }) },
        { "on, then void",                 privateData ({ property ("Bypass", true), property ("Bypass", {}) }) },
        { "an integer",                    privateData ({ property ("Bypass", 5) }) },
        { "zero as a double",              privateData ({ property ("Bypass", 0.0) }) },
        { "the text true",                 privateData ({ property ("Bypass", "true") }) },
        { "the text 0",                    privateData ({ property ("Bypass", "0") }) },
        { "an empty array",                privateData ({ property ("Bypass", juce::Array<juce::var>()) }) },
        { "binary data",                   privateData ({ property ("Bypass", juce::MemoryBlock ("\1", 1)) }) },
        { "an overlong name",              tree (StateRecords::privateDataType, 1, overlongBypass) },
        { "an empty name before it",       tree (StateRecords::privateDataType, 2, concatenated ({ rawBytes ({ 0 }), property ("Bypass", true) })) },
        { "an empty name taking its place", tree (StateRecords::privateDataType, 2, concatenated ({ rawBytes ({ 0 }), property ("Bypass", true), property ("Bypass", false) })) },
        { "fewer properties than claimed", tree (StateRecords::privateDataType, 1000, property ("Bypass", true)) },
        { "more properties than claimed",  tree (StateRecords::privateDataType, 1, concatenated ({ property ("Bypass", true), property ("Bypass", false) })) },
        { "a negative count",              tree (StateRecords::privateDataType, -1, property ("Bypass", true)) },
        { "a value taking the next name",  tree (StateRecords::privateDataType, 2, concatenated ({ rawBytes ({ 's', 0, 1, 5, intMarker }), property ("Bypass", true) })) },
        { "an array taking the next name", tree (StateRecords::privateDataType, 2, concatenated ({ rawBytes ({ 'a', 0, 1, 4, arrayMarker, 1, 1 }), property ("Bypass", true) })) },
        { "a value cut short",             tree (StateRecords::privateDataType, 1, rawBytes ({ 'B', 'y', 'p', 'a', 's', 's', 0, 1, 5, intMarker, 1 })) },
        { "Bypass only in a child",        written ([] (juce::OutputStream& out)
                                           {
                                               out.writeString (StateRecords::privateDataType);
                                               out.writeCompressedInt (0);
                                               out.writeCompressedInt (1);
                                               out << privateData ({ property ("Bypass", true) });
                                           }) },
        { "a value without its size",      tree (StateRecords::privateDataType, 1, rawBytes ({ 'B', 'y', 'p', 'a', 's', 's', 0, boolTrueMarker })) },
        { "another type",                  tree ("Settings", 1, property ("Bypass", false)) },
        { "no type",                       tree ("", 1, property ("Bypass", false)) },
    };

    const auto keptA = savedStateA();
    const auto bypassed = stateBWithBypass (true), notBypassed = stateBWithBypass (false);
    ASSERT_NE (hex (keptA), hex (bypassed));
    ASSERT_NE (hex (bypassed), hex (notBypassed));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = juce::ValueTree::readFromData (c.tree.getData(), c.tree.getSize());
        const auto& expected = ! read.hasType (StateRecords::privateDataType) ? keptA
                             : (bool) read.getProperty ("Bypass", false) ? bypassed : notBypassed;

        EXPECT_EQ (hex (stateAfterRestoring (c.tree)), hex (expected));
    }
}

TEST_F (PrivateDataRecord, LargeTreesOfEveryShapeAreReadWhole)
{
    constexpr size_t size = 256 << 10;

    const std::pair<const char*, TreeShape> shapes[] {
        { "distinct names",             TreeShape::distinctNames },
        { "distinct names descending",  TreeShape::descendingNames },
        { "every name twice",           TreeShape::namesTwice },
        { "Bypass again and again",     TreeShape::repeatedBypass },
        { "children",                   TreeShape::children },
        { "children of distinct types", TreeShape::distinctChildTypes },
        { "deep arrays",                TreeShape::deepArrays },
        { "long names",                 TreeShape::longNames },
        { "a long value",               TreeShape::longValue },
    };

    // Every shape ends with Bypass off, so that its last value shows; the state it starts from has it on.
    const auto notBypassed = stateBWithBypass (false);

    for (const auto& [what, shape] : shapes)
    {
        SCOPED_TRACE (what);
        const auto tree = StateRecords::privateTree (shape, StateRecords::unitsForSize (shape, size), false);
        EXPECT_EQ (hex (stateAfterRestoring (tree)), hex (notBypassed));
    }

    // As many properties in a tree of another type: the current values stay.
    auto otherType = StateRecords::privateTree (TreeShape::distinctNames, StateRecords::unitsForSize (TreeShape::distinctNames, size), false);
    static_cast<char*> (otherType.getData())[0] = 'K';
    EXPECT_EQ (hex (stateAfterRestoring (otherType)), hex (savedStateA()));
}
