// The component state a host hands back through IComponent::setState comes from a project file,
// a preset or a clipboard of any origin. The VST3 client reads its own record at the end of it
// (eight zero bytes, a tree, the tree's size, "JUCEPrivateData") before the processor reads the
// rest; here both are given damaged and hostile bytes straight through the VST3 interfaces.
//
// What a host is told: setState answers kResultFalse only when the stream gives no bytes at all.
// Bytes that are no readable state are ignored as the processor ignores them (the current values
// stay) and the answer is kResultOk, the same as for any state the processor's reader refuses.
#include "ComponentStateFixture.h"

#include <limits>

using namespace Steinberg;

namespace
{
    const juce::String privateDataIdentifier ("JUCEPrivateData");

    juce::MemoryBlock ourBlock (std::initializer_list<std::pair<const char*, double>> values)
    {
        juce::XmlElement root ("PARAMETERS");

        for (const auto& [id, value] : values)
        {
            auto* element = root.createNewChildElement ("PARAM");
            element->setAttribute ("id", id);
            element->setAttribute ("value", value);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }

    juce::MemoryBlock treeBytes (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock bypassTree (bool bypassed)
    {
        return treeBytes (juce::ValueTree (privateDataIdentifier, { { "Bypass", bypassed } }));
    }

    /** Our block, then the client's record around the given tree, claiming the given tree size. */
    juce::MemoryBlock withRecord (const juce::MemoryBlock& block, const juce::MemoryBlock& tree, juce::int64 claimedTreeSize)
    {
        juce::MemoryOutputStream out;
        out.write (block.getData(), block.getSize());
        out.writeInt64 (0);
        out.write (tree.getData(), tree.getSize());
        out.writeInt64 (claimedTreeSize);
        out << privateDataIdentifier;
        return out.getMemoryBlock();
    }

    juce::MemoryBlock withRecord (const juce::MemoryBlock& block, const juce::MemoryBlock& tree)
    {
        return withRecord (block, tree, (juce::int64) tree.getSize());
    }

    juce::MemoryBlock truncated (juce::MemoryBlock bytes, size_t size)
    {
        bytes.setSize (size);
        return bytes;
    }

    // Built in a stream, whose buffer grows geometrically: MemoryBlock::append reallocates to
    // the exact size every time, which copies everything again under AddressSanitizer.
    juce::MemoryBlock concatenated (std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryOutputStream result;

        for (const auto& part : parts)
            result << part;

        return result.getMemoryBlock();
    }

    juce::MemoryBlock repeated (const juce::MemoryBlock& part, int times)
    {
        juce::MemoryOutputStream result;

        for (int i = 0; i < times; ++i)
            result << part;

        return result.getMemoryBlock();
    }

    /** Bytes as juce::OutputStream writes them, for trees that its writer would never make. */
    template <typename Write>
    juce::MemoryBlock written (Write&& write)
    {
        juce::MemoryOutputStream out;
        write (out);
        return out.getMemoryBlock();
    }

    /** A record's tree as the client writes it (Bypass on), with one more property whose value
        bytes are given and with the given bytes for its children, both as a damaged file may hold. */
    juce::MemoryBlock privateTree (const juce::MemoryBlock& extraValue, const juce::MemoryBlock& children)
    {
        return written ([&] (juce::OutputStream& out)
        {
            out.writeString (privateDataIdentifier);
            out.writeCompressedInt (extraValue.isEmpty() ? 1 : 2);
            out.writeString ("Bypass");
            juce::var (true).writeToStream (out);

            if (! extraValue.isEmpty())
            {
                out.writeString ("Extra");
                out.write (extraValue.getData(), extraValue.getSize());
            }

            if (children.isEmpty())
                out.writeCompressedInt (0);
            else
                out.write (children.getData(), children.getSize());
        });
    }

    constexpr int deepNesting = 200000;
    constexpr juce::uint8 arrayMarker = 7, binaryMarker = 8;

    // Two sound states whose values all differ from each other's; both have Bypass on.
    juce::MemoryBlock makeStateA()
    {
        return withRecord (ourBlock ({ { "filter", 1500.0 }, { "mix", 37.5 }, { "sync", 0.0 }, { "timeBpm", 11.0 }, { "timeFree", 345.0 } }),
                           bypassTree (true));
    }

    juce::MemoryBlock makeBlockB()
    {
        return ourBlock ({ { "filter", 750.0 }, { "mix", 80.0 }, { "sync", 1.0 }, { "timeBpm", 13.0 }, { "timeFree", 200.0 } });
    }

    juce::MemoryBlock stateBClaiming (juce::int64 treeSize)
    {
        return withRecord (makeBlockB(), bypassTree (true), treeSize);
    }

    juce::MemoryBlock makeStateB()
    {
        return withRecord (makeBlockB(), bypassTree (true));
    }
}

/** Each case gets a fresh component and controller of the module opened for the suite. */
class DamagedComponentState : public ComponentStateTest {};

TEST_F (DamagedComponentState, AValidStateRestoresExactlyHoweverTheStreamDeliversIt)
{
    struct Delivery { const char* what; Vst3ByteStream::Behaviour behaviour; };

    const Delivery deliveries[] {
        { "sized, whole",          { true, std::numeric_limits<int32>::max() } },
        { "sized, 64 bytes a read", { true, 64 } },
        { "sized, 1 byte a read",  { true, 1 } },
        { "unsized, whole",        { false, std::numeric_limits<int32>::max() } },
        { "unsized, 64 bytes a read", { false, 64 } },
    };

    for (const auto& delivery : deliveries)
    {
        SCOPED_TRACE (delivery.what);
        auto instance = makeInstance();
        EXPECT_EQ (restore (*instance, makeStateA(), delivery.behaviour), kResultOk);
        EXPECT_EQ (hex (stateOf (*instance)), hex (makeStateA()));
    }
}

TEST_F (DamagedComponentState, DamagedBytesLeaveTheValuesOrRestoreOnlyWhatIsReadable)
{
    enum class Outcome { keepsCurrent, takesOurBlock };

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        Outcome outcome;
        tresult result = kResultOk;
    };

    const auto stateA = makeStateA();
    const auto blockB = makeBlockB();
    const auto stateB = makeStateB();
    const auto recordOverhead = (juce::int64) (8 + 8 + privateDataIdentifier.length());
    const auto largestFittingTreeSize = (juce::int64) stateB.getSize() - recordOverhead;

    auto wrongIdentifier = stateB;
    static_cast<char*> (wrongIdentifier.getData())[wrongIdentifier.getSize() - 1] = (char) 0xC3;

    const auto oneByte = [] (juce::uint8 value) { return juce::MemoryBlock (&value, 1); };
    const auto compressed = [] (int value) { return written ([=] (juce::OutputStream& out) { out.writeCompressedInt (value); }); };

    const auto treeLevel = written ([] (juce::OutputStream& out)
    {
        out.writeString ("a");
        out.writeCompressedInt (0);
        out.writeCompressedInt (1);
    });

    const auto manyPropertiesClaimed = written ([] (juce::OutputStream& out)
    {
        out.writeString (privateDataIdentifier);
        out.writeCompressedInt (0x7fffffff);
        out.writeString ("Bypass");
        juce::var (true).writeToStream (out);
    });

    const auto arrayLevel = concatenated ({ compressed (1), oneByte (arrayMarker), compressed (1) });

    // A record that does not fit, or whose tree is not the client's, makes the state unreadable.
    // Without the identifier at the end there is no record (as in states from before the client
    // wrote one): our reader reads its block, and Bypass keeps its value. A tree of the client's
    // type is read within bounds however hostile its counts, sizes and nesting.
    const Case cases[] {
        { "tree size 0x10000",                       stateBClaiming (0x10000), Outcome::keepsCurrent },
        { "tree size 1000",                          stateBClaiming (1000), Outcome::keepsCurrent },
        { "tree size one byte past the data",        stateBClaiming (largestFittingTreeSize + 1), Outcome::keepsCurrent },
        { "tree size reaching into our block",       stateBClaiming (largestFittingTreeSize), Outcome::keepsCurrent },
        { "largest tree size",                       stateBClaiming (std::numeric_limits<juce::int64>::max()), Outcome::keepsCurrent },
        { "tree size -1",                            stateBClaiming (-1), Outcome::keepsCurrent },
        { "tree size cancelling the record's length", stateBClaiming (-recordOverhead), Outcome::keepsCurrent },
        { "cut inside the record",                   truncated (stateB, stateB.getSize() - 4), Outcome::takesOurBlock },
        { "cut inside our block",                    truncated (stateB, blockB.getSize() / 2), Outcome::keepsCurrent },
        { "garbage tree",                            withRecord (blockB, repeated (oneByte (0xA5), (int) bypassTree (true).getSize())), Outcome::keepsCurrent },
        { "tree without a type",                     withRecord (blockB, oneByte (0)), Outcome::keepsCurrent },
        { "another tree",                            withRecord (blockB, treeBytes (juce::ValueTree ("Settings", { { "Bypass", true } }))), Outcome::keepsCurrent },
        { "array claiming 2^31 items",               withRecord (blockB, privateTree (concatenated ({ compressed (1), oneByte (arrayMarker), compressed (0x7fffffff) }), {})), Outcome::takesOurBlock },
        { "properties claiming 2^31",                withRecord (blockB, manyPropertiesClaimed), Outcome::takesOurBlock },
        { "binary value claiming 2 GB",              withRecord (blockB, privateTree (concatenated ({ compressed (0x7fffffff), oneByte (binaryMarker), oneByte (1) }), {})), Outcome::takesOurBlock },
        { "1342177280 children claimed, one given",  withRecord (blockB, privateTree ({}, concatenated ({ compressed (0x50000000), treeBytes (juce::ValueTree ("a")) }))), Outcome::takesOurBlock },
        { "trees nested 200000 deep",                withRecord (blockB, privateTree ({}, concatenated ({ compressed (1), repeated (treeLevel, deepNesting) }))), Outcome::takesOurBlock },
        { "arrays nested 200000 deep",               withRecord (blockB, privateTree (repeated (arrayLevel, deepNesting), {})), Outcome::takesOurBlock },
        { "wrong identifier",                        wrongIdentifier, Outcome::takesOurBlock },
        { "our block alone",                         blockB, Outcome::takesOurBlock },
        { "empty",                                   {}, Outcome::keepsCurrent, kResultFalse },
    };

    // What a sound restore of B gives, to tell "took our block" from "kept the current values".
    auto reference = makeInstance();
    ASSERT_EQ (restore (*reference, stateB), kResultOk);
    ASSERT_EQ (hex (stateOf (*reference)), hex (stateB));
    const auto valuesB = valuesOf (*reference);

    const Vst3ByteStream::Behaviour deliveries[] { { true, std::numeric_limits<int32>::max() }, { false, 1000 } };

    for (const auto& c : cases)
    {
        for (const auto& delivery : deliveries)
        {
            SCOPED_TRACE (juce::String (c.what) + (delivery.tellsItsSize ? ", sized stream" : ", unsized stream"));

            auto instance = makeInstance();
            ASSERT_EQ (restore (*instance, stateA), kResultOk);
            ASSERT_EQ (hex (stateOf (*instance)), hex (stateA));
            const auto valuesA = valuesOf (*instance);
            ASSERT_NE (valuesA, valuesB);

            EXPECT_EQ (restore (*instance, c.bytes, delivery), c.result);

            const auto keeps = c.outcome == Outcome::keepsCurrent;
            EXPECT_EQ (hex (stateOf (*instance)), hex (keeps ? stateA : stateB));
            EXPECT_EQ (valuesOf (*instance), keeps ? valuesA : valuesB);
        }
    }
}
