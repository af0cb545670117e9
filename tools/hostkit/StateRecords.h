#pragma once

#include <juce_core/juce_core.h>

/**
    Component states as a host may hand them to the plug-in, for tests, benchmarks and fuzz
    seeds: our processor's block (its XML text) followed by the VST3 client's private-data record
    ([int64 0][tree][int64 tree size]["JUCEPrivateData"]), with trees and texts in shapes that
    neither the client nor the processor ever write, each made of many repeated units, so that a
    reader's time can be followed as the size grows.
*/
namespace StateRecords
{
    inline constexpr const char* privateDataType = "JUCEPrivateData";

    /** The block, then the client's record around the given tree bytes. */
    juce::MemoryBlock withRecord (const juce::MemoryBlock& block, const juce::MemoryBlock& tree);

    /** Our processor's state block around an XML text: magic, length, text, zero byte. */
    juce::MemoryBlock processorBlock (const juce::String& xmlText);

    /** A sound block of ours (every parameter of a state as the processor writes one). */
    juce::MemoryBlock soundProcessorBlock();

    /** Record trees of the client's type. Every shape ends with the property Bypass. */
    enum class TreeShape
    {
        distinctNames,      ///< properties 0, 1, ... 9, a, ... (hexadecimal) with void values
        descendingNames,    ///< distinct names, each sorting before the previous one
        namesTwice,         ///< distinct names, then the same names again with other values
        repeatedBypass,     ///< Bypass again and again, on and off in turn
        children,           ///< children of one type without properties
        distinctChildTypes, ///< children of distinct types
        deepArrays,         ///< one property: an array of arrays nested 250 deep
        longNames,          ///< distinct names of 4 KB each
        longValue           ///< one property: a string of as many bytes as units
    };

    /** A tree of the shape with the given number of units, its last property Bypass = bypassed.
        Names differ from one variant to the next, so that each variant brings names that a
        reader's string pool has not seen; a later variant's names sort after an earlier one's. */
    juce::MemoryBlock privateTree (TreeShape shape, int units, bool bypassed, int variant = 0);

    /** Texts of our block: a root PARAMETERS holding elements that our reader must get through. */
    enum class TextShape
    {
        elements,            ///< <PARAM id="mix" value="50"/> again and again
        distinctAttributes,  ///< elements of 32 attributes each, all names distinct and descending
        widestParams,        ///< PARAM elements of 64 attributes: id, then "value" 63 times
        duplicateAttributes, ///< PARAM elements repeating "value" 1000 times each
        repeatedAttributes,  ///< other elements repeating one attribute 1000 times each
        entities,            ///< one attribute whose value is "&amp;" again and again
        longText             ///< one attribute whose value is a long run of plain characters
    };

    /** A text of the shape with the given number of units; variants as for privateTree. */
    juce::String processorText (TextShape shape, int units, int variant = 0);

    /** The number of units that brings a shape to about the given number of bytes. */
    int unitsForSize (TreeShape shape, size_t bytes);
    int unitsForSize (TextShape shape, size_t bytes);
}
