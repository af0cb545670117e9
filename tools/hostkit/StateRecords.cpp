/*
 * Builds state images byte by byte without any writer: value trees in the stream layout of
 * juce::ValueTree and juce::var, XML parameter text, and processor blocks that frame such text.
 * addUnits grows a tree's property or child section in one of several shapes, privateTree wraps
 * that section with a final Bypass property, and withRecord appends such a tree after an existing
 * block. unitsForSize inverts the generators by measuring them, so callers can ask for a state of
 * about a given size rather than a unit count.
 */
#include "StateRecords.h"

namespace StateRecords
{

juce::MemoryBlock withRecord (const juce::MemoryBlock& block, const juce::MemoryBlock& tree)
{
    // Layout: the block unchanged, a zero 64-bit integer, the tree bytes, the tree's size as a
    // 64-bit integer, then privateDataType as the stream writes a string, so the size comes after
    // the bytes it counts.
    juce::MemoryOutputStream out;
    out.write (block.getData(), block.getSize());
    out.writeInt64 (0);
    out.write (tree.getData(), tree.getSize());
    out.writeInt64 ((juce::int64) tree.getSize());
    out << privateDataType;
    return out.getMemoryBlock();
}

juce::MemoryBlock processorBlock (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    // The length counts only the UTF-8 bytes of the text, not the zero byte after it; e.g. 100
    // bytes of text give 4 + 4 + 100 + 1 = 109 bytes in all.
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock soundProcessorBlock()
{
    // A processor block with fixed values for five parameters.
    return processorBlock ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMETERS>"
                           "<PARAM id=\"filter\" value=\"750.0\"/><PARAM id=\"mix\" value=\"80.0\"/>"
                           "<PARAM id=\"sync\" value=\"1.0\"/><PARAM id=\"timeBpm\" value=\"13.0\"/>"
                           "<PARAM id=\"timeFree\" value=\"200.0\"/></PARAMETERS>\n");
}

namespace
{
    // Markers and sizes as juce::var writes its values.
    constexpr juce::uint8 arrayMarker = 7, boolTrueMarker = 2, boolFalseMarker = 3, intMarker = 1;

    void writeBool (juce::OutputStream& out, bool value)
    {
        // A var is stored as a compressed size, a marker byte counted in that size, then any
        // payload; a bool has no payload, so its size is 1.
        out.writeCompressedInt (1);
        out.writeByte ((char) (value ? boolTrueMarker : boolFalseMarker));
    }

    void writeInt (juce::OutputStream& out, int value)
    {
        // Size 5 is the marker byte plus the four bytes of the int.
        out.writeCompressedInt (5);
        out.writeByte ((char) intMarker);
        out.writeInt (value);
    }

    void writeVoid (juce::OutputStream& out)
    {
        // A size of 0 with no marker byte is how a void var is stored.
        out.writeCompressedInt (0);
    }

    /** Zero-padded, so that the names sort as their variants and numbers do. */
    juce::String numbered (const char* prefix, int variant, int number)
    {
        // E.g. ("p", 3, 12) gives "p000003_00000012".
        return prefix + juce::String (variant).paddedLeft ('0', 6) + "_" + juce::String (number).paddedLeft ('0', 8);
    }

    juce::String plainNumbered (const char* prefix, int variant, int number)
    {
        // The number is left unpadded, e.g. ("p", 3, 12) gives "p000003_12", which sorts before
        // "p000003_2".
        return prefix + juce::String (variant).paddedLeft ('0', 6) + "_" + juce::String (number);
    }

    /** An array holding one array, and so on, `depth` arrays in all, the innermost empty. */
    juce::MemoryBlock nestedArray (int depth)
    {
        juce::MemoryBlock inner;

        // Each pass makes the previous result the single item of a new array; level 0 has no
        // items, so the innermost array is empty.
        for (int level = 0; level < depth; ++level)
        {
            juce::MemoryOutputStream body;
            body.writeCompressedInt (level == 0 ? 0 : 1);
            body << inner;

            juce::MemoryOutputStream out;
            // The size counts the marker byte plus the body, as var sizes do.
            out.writeCompressedInt (1 + (int) body.getDataSize());
            out.writeByte ((char) arrayMarker);
            out << body;
            inner = out.getMemoryBlock();
        }

        return inner;
    }

    // Properties and children are gathered apart, with their counts, because the tree layout
    // writes each count before its section.
    struct TreeParts
    {
        int numProperties = 0;
        juce::MemoryOutputStream properties;
        int numChildren = 0;
        juce::MemoryOutputStream children;
    };

    void addUnits (TreeParts& tree, TreeShape shape, int units, int variant)
    {
        auto& props = tree.properties;

        switch (shape)
        {
            case TreeShape::distinctNames:
                // Short names (hexadecimal numbers), each variant numbering on from the last.
                for (int i = 0; i < units; ++i)
                {
                    // E.g. variant 2 with 10 units gives the names "14" to "1d".
                    props.writeString (juce::String::toHexString (variant * units + i));
                    writeVoid (props);
                }

                tree.numProperties += units;
                break;

            case TreeShape::descendingNames:
                // Names go from the highest number down, so the stored order is the reverse of the
                // sorted order.
                for (int i = units; --i >= 0;)
                {
                    props.writeString (numbered ("p", variant, i));
                    writeVoid (props);
                }

                tree.numProperties += units;
                break;

            case TreeShape::namesTwice:
                for (int pass = 0; pass < 2; ++pass)
                {
                    // Each name is written twice, first with int 0, then with 1; an odd count
                    // loses its last unit, e.g. 7 units give 3 names and 6 properties.
                    for (int i = 0; i < units / 2; ++i)
                    {
                        props.writeString (plainNumbered ("p", variant, i));
                        writeInt (props, pass);
                    }
                }

                tree.numProperties += units / 2 * 2;
                break;

            case TreeShape::repeatedBypass:
                // Every property is named Bypass, with values alternating from true; privateTree
                // adds one more Bypass after them.
                for (int i = 0; i < units; ++i)
                {
                    props.writeString ("Bypass");
                    writeBool (props, i % 2 == 0);
                }

                tree.numProperties += units;
                break;

            case TreeShape::children:
            case TreeShape::distinctChildTypes:
                // Each child is an empty tree: a type name, zero properties, zero children.
                // children gives every child the type "c", distinctChildTypes numbered types in
                // descending order.
                for (int i = units; --i >= 0;)
                {
                    tree.children.writeString (shape == TreeShape::children ? juce::String ("c") : numbered ("c", variant, i));
                    tree.children.writeCompressedInt (0);
                    tree.children.writeCompressedInt (0);
                }

                tree.numChildren += units;
                break;

            case TreeShape::deepArrays:
            {
                // A single property "a" holds units copies of one 250-deep nested array, so units
                // counts array items, not properties.
                const auto item = nestedArray (250);
                juce::MemoryOutputStream body;
                body.writeCompressedInt (units);

                for (int i = 0; i < units; ++i)
                    body << item;

                props.writeString ("a");
                props.writeCompressedInt (1 + (int) body.getDataSize());
                props.writeByte ((char) arrayMarker);
                props << body;
                ++tree.numProperties;
                break;
            }

            case TreeShape::longNames:
                // Each name is 4095 characters: 4080 'n's and a 15-character suffix such as
                // "000000_00000001".
                for (int i = 0; i < units; ++i)
                {
                    // Names that differ only at their ends take the longest to compare.
                    props.writeString (juce::String::repeatedString ("n", 4080) + numbered ("", variant, i));
                    writeVoid (props);
                }

                tree.numProperties += units;
                break;

            case TreeShape::longValue:
                props.writeString ("v");
                // Written by juce::var itself, so the size and marker are what var produces for a
                // string of units characters.
                juce::var (juce::String::repeatedString ("v", units)).writeToStream (props);
                ++tree.numProperties;
                break;
        }
    }

    juce::String attributeList (int first, int count, int variant)
    {
        juce::String list;

        // Indices run from first + count - 1 down to first, each an attribute with an empty value.
        for (int i = first + count; --i >= first;)
            list << " " << numbered ("a", variant, i) << "=\"\"";

        return list;
    }
}

juce::MemoryBlock privateTree (TreeShape shape, int units, bool bypassed, int variant)
{
    TreeParts parts;
    addUnits (parts, shape, units, variant);

    juce::MemoryOutputStream out;
    out.writeString (privateDataType);
    // One more than the shape's count for the Bypass written next, so Bypass is always the last
    // property and carries bypassed.
    out.writeCompressedInt (parts.numProperties + 1);
    out << parts.properties;
    out.writeString ("Bypass");
    writeBool (out, bypassed);
    out.writeCompressedInt (parts.numChildren);
    out << parts.children;
    return out.getMemoryBlock();
}

juce::String processorText (TextShape shape, int units, int variant)
{
    juce::MemoryOutputStream elements;

    switch (shape)
    {
        case TextShape::elements:
            for (int i = 0; i < units; ++i)
                elements << "<PARAM id=\"mix\" value=\"50\"/>";
            break;

        case TextShape::distinctAttributes:
            // Elements of at most 32 attributes, numbered so that across the text they run from
            // units - 1 down to 0; e.g. 40 units give one element with a39 to a8, then one with a7
            // to a0.
            for (int first = 0; first < units; first += 32)
                elements << "<E" << attributeList (units - first - juce::jmin (32, units - first), juce::jmin (32, units - first), variant) << "/>";
            break;

        case TextShape::widestParams:
            for (int i = 0; i < units; ++i)
                elements << "<PARAM id=\"mix\"" << juce::String::repeatedString (" value=\"50\"", 63) << "/>";
            break;

        case TextShape::duplicateAttributes:
            for (int i = 0; i < units; ++i)
                elements << "<PARAM id=\"mix\"" << juce::String::repeatedString (" value=\"50\"", 1000) << "/>";
            break;

        case TextShape::repeatedAttributes:
            for (int i = 0; i < units; ++i)
                elements << "<E" << juce::String::repeatedString (" a=\"50\"", 1000) << "/>";
            break;

        case TextShape::entities:
            // One attribute holding units entities, each five bytes of text that decode to a
            // single '&'.
            elements << "<X a=\"" << juce::String::repeatedString ("&amp;", units) << "\"/>";
            break;

        case TextShape::longText:
            elements << "<X a=\"" << juce::String::repeatedString ("x", units) << "\"/>";
            break;
    }

    // With 0 units only this wrapper remains, which unitsForSize measures as the base.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PARAMETERS>" + elements.toString() + "</PARAMETERS>\n";
}

int unitsForSize (TreeShape shape, size_t bytes)
{
    // Measures the size at 0 and at 64 units and assumes linear growth; e.g. a base of 40 bytes
    // and 680 bytes at 64 units give 10 per unit, so a target of 1000 bytes gives (1000 - 40) / 10
    // = 96 units.
    constexpr int probe = 64;
    const auto base = privateTree (shape, 0, false).getSize();
    const auto perUnit = (double) (privateTree (shape, probe, false).getSize() - base) / probe;
    // A target below the base counts as zero extra bytes, and the result is never below 1 unit.
    return juce::jmax (1, (int) ((double) (bytes - juce::jmin (bytes, base)) / perUnit));
}

int unitsForSize (TextShape shape, size_t bytes)
{
    constexpr int probe = 64;
    // The same estimate for XML text, measured in UTF-8 bytes with the default variant.
    const auto base = processorText (shape, 0).getNumBytesAsUTF8();
    const auto perUnit = (double) (processorText (shape, probe).getNumBytesAsUTF8() - base) / probe;
    return juce::jmax (1, (int) ((double) (bytes - juce::jmin (bytes, base)) / perUnit));
}

}
