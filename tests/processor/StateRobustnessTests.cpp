#include "StateTestSupport.h"
#include "processor/StateTextGuard.h"

#include <chrono>

using namespace StateTestSupport;

namespace
{
    std::string repeat (const std::string& piece, size_t times)
    {
        std::string result;
        result.reserve (piece.size() * times);

        for (size_t i = 0; i < times; ++i)
            result += piece;

        return result;
    }

    std::string nested (size_t depth)
    {
        return makeText (repeat ("<a>", depth) + repeat ("</a>", depth) + "<PARAM id=\"mix\" value=\"50\"/>");
    }

    struct Outcome { bool accepted; std::string saved; };

    // Restores the block into a processor whose mix is 25, and tells whether the block was taken.
    Outcome restoreAndSave (const void* data, int size)
    {
        QMVantrelReverseEffectAudioProcessor processor;
        setRaw (processor, "mix", 25.0f);
        processor.setStateInformation (data, size);
        return { rawValue (processor, "mix") != 25.0f, savedText (processor) };
    }

    Outcome restoreAndSave (const juce::MemoryBlock& block)
    {
        return restoreAndSave (block.getData(), (int) block.getSize());
    }

    const std::string mixElement = "<PARAM id=\"mix\" value=\"50\"/>";
}

TEST (SavedStateRobustness, LengthFieldLargerThanTheDataIsCutAtTheEnd)
{
    for (juce::uint32 length : { 0x7fffffffu, 1000000u, 232u })
    {
        auto block = makeBlock (makeText (mixElement));
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        EXPECT_TRUE (restoreAndSave (block).accepted) << length;

        // Without the closing zero byte too.
        EXPECT_TRUE (restoreAndSave (block.getData(), (int) block.getSize() - 1).accepted) << length;
    }
}

TEST (SavedStateRobustness, LengthFieldSmallerThanTheTextCutsIt)
{
    const auto text = makeText (mixElement);
    auto block = makeBlock (text + "trailing text that the length leaves out <<<");
    static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
    EXPECT_TRUE (restoreAndSave (block).accepted);

    // Cut before the root's end tag, the elements are left unclosed.
    static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size() - 13);
    EXPECT_FALSE (restoreAndSave (block).accepted);
}

TEST (SavedStateRobustness, EveryTruncationOfAValidBlockIsHandled)
{
    auto block = makeBlock (makeText (mixElement));

    for (size_t size = 0; size < block.getSize(); ++size)
    {
        // A copy of exactly that size, so that reading past it would be caught by the sanitizers.
        juce::HeapBlock<char> copy (size + 1);
        std::memcpy (copy.get(), block.getData(), size);
        QMVantrelReverseEffectAudioProcessor processor;
        setRaw (processor, "mix", 25.0f);
        processor.setStateInformation (copy.get(), (int) size);
        const auto mix = rawValue (processor, "mix");

        // Either refused, or read as far as it goes: never a value from nowhere.
        EXPECT_TRUE (mix == 25.0f || mix == 50.0f) << size;

        if (size >= block.getSize() - 1)
        {
            EXPECT_EQ (mix, 50.0f) << size;
        }
    }
}

TEST (SavedStateRobustness, DeepNestingIsRefusedWithoutRecursion)
{
    EXPECT_TRUE (restoreAndSave (makeBlock (nested (60))).accepted);
    EXPECT_NE (restoreAndSave (makeBlock (nested (60))).saved.find ("<a><a><a>"), std::string::npos);

    for (size_t depth : { 64u, 65u, 1000u, 100000u, 300000u })
        EXPECT_EQ (restoreAndSave (makeBlock (nested (depth))).accepted, depth < 64) << depth;

    // Nesting spread over attributes, comments and CDATA is counted the same way.
    const auto tricky = makeText (repeat ("<a x='>'><!-- <b> --><![CDATA[<c>]]>", 20000) + mixElement);
    EXPECT_FALSE (restoreAndSave (makeBlock (tricky)).accepted);
}

TEST (SavedStateRobustness, ThousandsOfElementsAreCarriedAlong)
{
    std::string elements;

    for (int i = 0; i < 5000; ++i)
        elements += "<EXTRA n=\"" + std::to_string (i) + "\"/>";

    const auto outcome = restoreAndSave (makeBlock (makeText (elements + mixElement)));
    EXPECT_TRUE (outcome.accepted);
    EXPECT_NE (outcome.saved.find ("<EXTRA n=\"4999\"/>"), std::string::npos);

    // Beyond the element limit the state is refused.
    EXPECT_FALSE (restoreAndSave (makeBlock (makeText (repeat ("<E/>", 20000) + mixElement))).accepted);
    EXPECT_FALSE (restoreAndSave (makeBlock (makeText ("<E " + [] {
        std::string attributes;
        for (int i = 0; i < 2000; ++i)
            attributes += "a" + std::to_string (i) + "='' ";
        return attributes;
    }() + "/>" + mixElement))).accepted);
}

TEST (SavedStateRobustness, BlockOfManyMegabytesIsRefused)
{
    const auto huge = makeText ("<X v=\"" + std::string (16 << 20, 'x') + "\"/>" + mixElement);
    EXPECT_FALSE (restoreAndSave (makeBlock (huge)).accepted);

    // Many megabytes after the zero byte that ends the text do not matter.
    auto block = makeBlock (makeText (mixElement));
    block.append (std::string (16 << 20, 'y').data(), 16 << 20);
    EXPECT_TRUE (restoreAndSave (block).accepted);
}

TEST (SavedStateRobustness, ParserHazardsAreRefused)
{
    const std::string cases[] {
        // Recursive entity from a document type declaration.
        "<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [<!ENTITY e \"&e;\">]><PARAMETERS>&e;" + mixElement + "</PARAMETERS>",
        // An entity name that the parser would read as markup.
        makeText ("&<PARAM id='mix' value='50'/>;" + mixElement),
        // A hexadecimal character reference running into the end of the text.
        "<PARAMETERS>" + mixElement + "<X a='&#x",
        "<PARAMETERS>" + mixElement + "&#x4",
        // A processing instruction followed by text, on which the parser loops forever.
        makeText ("<?pi?>text" + mixElement),
        // Bytes that are not UTF-8.
        makeText (mixElement + "<X a='\xf0'/>"),
        makeText (mixElement + "<X a='\x80'/>"),
        makeText (mixElement) + "\xe2\x82",
        makeText (mixElement + "<P\xc0\xad" "AM/>"),
        makeText (mixElement + "<X a='\xed\xa0\x80'/>"),
        makeText (mixElement + "<X a='\xf4\x90\x80\x80'/>"),
    };

    for (const auto& text : cases)
        EXPECT_FALSE (restoreAndSave (makeBlock (text)).accepted) << text;
}

TEST (SavedStateRobustness, WellFormedUtf8IsAccepted)
{
    const auto outcome = restoreAndSave (makeBlock (makeText ("<X name=\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5\"/>" + mixElement)));
    EXPECT_TRUE (outcome.accepted);
    EXPECT_NE (outcome.saved.find ("<X name=\"caf&#233; &#8364; &#127925;\"/>"), std::string::npos) << outcome.saved;
}

TEST (SavedStateRobustness, GuardWalksTextsAsTheParserDoes)
{
    struct Case { std::string text; int depthLimit; bool safe; };
    const Case cases[] {
        { "<r><a><b/></a></r>", 2, true },
        { "<r><a><b></b></a></r>", 2, false },
        { "<r><a x=\"<b>\"/></r>", 1, true },
        { "<r><!-- <a><b><c> --></r>", 1, true },
        { "<r><![CDATA[<a><b><c>]]></r>", 1, true },
        { "<r>&unknown<a><b>;</r>", 1, true },
        { "<r>&#1<a><b>;</r>", 1, true },
        { "<r>text <a>more<b/></a></r>", 1, false },
        { "<?xml version=\"1.0\"?><?pi <a>?><r/>", 0, true },
    };

    for (const auto& c : cases)
    {
        StateTextGuard::Limits limits;
        limits.maxDepth = c.depthLimit;
        EXPECT_EQ (StateTextGuard::isSafeToParse (c.text, limits), c.safe) << c.text;
    }
}
