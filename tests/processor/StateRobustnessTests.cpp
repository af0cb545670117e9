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

TEST (SavedStateRobustness, TextsWhoseParsingWouldOutgrowTheirSizeAreRefused)
{
    // Each new name goes into JUCE's sorted string pool, an element's attributes are looked up
    // one by one, and an attribute value is built by appends that copy what came before: texts
    // that would make any of these grow faster than their size are refused whole.
    const auto distinctTags = [] (int count)
    {
        std::string tags;

        for (int i = count; --i >= 0;)
            tags += "<T" + std::to_string (i) + "/>";

        return tags;
    };

    struct Case { const char* what; std::string elements; bool accepted; };
    const Case cases[] {
        { "a hundred distinct names",          distinctTags (100), true },
        { "thousands of distinct names",       distinctTags (5000), false },
        { "an element of 60 attributes",       "<X" + repeat (" a=\"1\"", 60) + "/>", true },
        { "an element of 1000 attributes",     "<X" + repeat (" a=\"1\"", 1000) + "/>", false },
        { "a parameter repeating its value",   "<PARAM id=\"filter\"" + repeat (" value=\"500\"", 1000) + "/>", false },
        { "a value of 1000 references",        "<X a=\"" + repeat ("&amp;", 1000) + "\"/>", true },
        { "a value of 200000 references",      "<X a=\"" + repeat ("&amp;", 200000) + "\"/>", false },
        { "a long value, then references",     "<X a=\"" + repeat ("x", 500000) + repeat ("&lt;", 100) + "\"/>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (restoreAndSave (makeBlock (makeText (c.elements + mixElement))).accepted, c.accepted) << c.what;
}

TEST (SavedStateRobustness, CarriedTextWithManyCharacterReferencesReadsBackAsSaved)
{
    // Our writer saves every character outside ASCII as a reference ("&#233;"), so a long text
    // carried along comes back as many pieces to append.
    std::string name;

    for (int i = 0; i < 500; ++i)
        name += "\xc3\xa9\xe2\x82\xac";

    const auto first = restoreAndSave (makeBlock (makeText ("<X name=\"" + name + "\"/>" + mixElement)));
    ASSERT_TRUE (first.accepted);
    ASSERT_NE (first.saved.find ("&#233;&#8364;&#233;"), std::string::npos);

    const auto again = restoreAndSave (makeBlock (first.saved));
    EXPECT_TRUE (again.accepted);
    EXPECT_EQ (again.saved, first.saved);
}

TEST (SavedStateRobustness, GuardCountsTheNamesTheParserPools)
{
    struct Case { std::string text; bool safe; };

    // With room for three names: tags and attribute names count once each, closing tags and
    // values not at all; an attribute named "base64:n" also names a property "n".
    const Case cases[] {
        { "<r><a x=\"b c d\"/></q>", true },
        { "<r><a x=\"\"/><a x=\"\"/></r>", true },
        { "<r><a x=\"\"/><b/></r>", false },
        { "<r x=\"\" y=\"\" z=\"\"/>", false },
        { "<r><a base64:x=\"\"/></r>", false },
        { "<r><a base64:=\"\"/></r>", true },
    };

    StateTextGuard::Limits limits;
    limits.maxDistinctNames = 3;

    for (const auto& c : cases)
        EXPECT_EQ (StateTextGuard::isSafeToParse (c.text, limits), c.safe) << c.text;
}

TEST (SavedStateRobustness, StatesAtTheReadersLimitsSaveWhatReadsBack)
{
    // Restoring adds elements for the parameters a text lacks and values written as numbers, and
    // saving writes characters outside ASCII as references: with what the text carried along, a
    // save could outgrow what our reader takes. It must restore the same values, to itself.
    std::string manyNames, manyAttributes, manyCharacters;

    for (int i = 0; i < 255; ++i)
        manyNames += "<T" + std::to_string (i) + "/>";

    for (int i = 0; i < 63; ++i)
        manyAttributes += " x" + std::to_string (i) + "=\"1\"";

    for (int i = 0; i < 1500; ++i)
        manyCharacters += "\xc3\xa9\xe2\x82\xac";

    struct Case { const char* what; std::string elements; };
    const Case cases[] {
        { "as many elements as it reads",       repeat ("<E/>", 16382) + mixElement },
        { "as many names as it reads",          manyNames },
        { "a parameter of as many attributes as it reads, without a value",
                                                "<PARAM id=\"filter\"" + manyAttributes + "/>" + mixElement },
        { "a value of many characters outside ASCII", "<X n=\"" + manyCharacters + "\"/>" + mixElement },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QMVantrelReverseEffectAudioProcessor first;
        restore (first, makeBlock (makeText (c.elements)));
        juce::MemoryBlock saved;
        first.getStateInformation (saved);

        QMVantrelReverseEffectAudioProcessor second;
        setRaw (second, "mix", 25.0f);
        restore (second, saved);
        EXPECT_EQ (allValues (second), allValues (first));
        EXPECT_EQ (savedText (second), textOf (saved));
    }
}
