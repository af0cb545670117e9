/*
 * Decides, before an XML parser runs on a restored state text, whether that text may be parsed.
 * isWellFormedUtf8 checks the raw bytes, while isSafeToParse caps the size and then replays the
 * parse in ParseWalk. The walk follows juce::XmlDocument's character steps in a single loop, with
 * a depth counter in place of recursion. It counts elements, attributes, distinct names and the
 * bytes copied into attribute values against the given Limits, and refuses a document type
 * declaration, a turn that makes no progress, or entity text the parser would read as markup. It
 * keeps only counts, positions and name views, and builds no tree.
 */
#include "StateTextGuard.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace StateTextGuard
{

using juce::juce_wchar;

// ASCII bytes pass as they are, and each multi-byte sequence passes only in its shortest form.
// Leads 0xc0, 0xc1 and 0xf5 to 0xff are refused, as are stray continuation bytes and sequences cut
// off by the end. An empty buffer passes.
bool isWellFormedUtf8 (const char* text, size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i++];

        if (lead < 0x80)
            continue;

        // Shortest forms of code points up to U+10FFFF, surrogates excluded: lead byte, number
        // of continuation bytes and the range allowed for the first of them.
        size_t extra = 0;
        // low and high bound only the first continuation byte; the others must lie in 0x80 to
        // 0xbf. For example, E0 80 80 fails because 0x80 is below 0xa0, and ED A0 80, a surrogate,
        // fails because 0xa0 is above 0x9f.
        juce::uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)       { extra = 1; }
        else if (lead == 0xe0)                  { extra = 2; low = 0xa0; }
        else if (lead == 0xed)                  { extra = 2; high = 0x9f; }
        else if (lead >= 0xe1 && lead <= 0xef)  { extra = 2; }
        else if (lead == 0xf0)                  { extra = 3; low = 0x90; }
        else if (lead >= 0xf1 && lead <= 0xf3)  { extra = 3; }
        else if (lead == 0xf4)                  { extra = 3; high = 0x8f; }
        else                                    { return false; }

        // i never exceeds numBytes here, so the subtraction cannot wrap, and a sequence cut off at
        // the end is refused before any byte past numBytes is read.
        if (extra > numBytes - i || bytes[i] < low || bytes[i] > high)
            return false;

        for (size_t k = 0; k < extra; ++k)
            if ((bytes[i++] & 0xc0) != 0x80)
                return false;
    }

    return true;
}

namespace
{
    using Pointer = juce::String::CharPointerType;

    // Below 160, only ASCII letters, digits and _ - : . count, so 128 to 159 never do. From 160
    // on, any character JUCE takes as a letter or digit counts.
    bool isIdentifierChar (juce_wchar c) noexcept
    {
        if (c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_' || c == '-' || c == ':' || c == '.';

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    // Stops at the first character that is not an identifier character, which includes the
    // terminating zero, so it stays within the text.
    Pointer findEndOfToken (Pointer p) noexcept
    {
        while (isIdentifierChar (*p))
            ++p;

        return p;
    }

    /*  Walks a text as juce::XmlDocument parses it (same character steps, same order of
        decisions), keeping only the nesting depth, the number of elements and attributes it
        would create, the names it would pool and the bytes it would copy building attribute
        values. Where the parser would call itself for an element's children, the walk goes one
        level down and carries on in a loop. */
    class ParseWalk
    {
    public:
        // Keeps a reference to the limits and a pointer into the text, so both must outlive the
        // walk; isSafeToParse holds them for the single run.
        ParseWalk (const juce::String& text, const Limits& limitsToUse)
            : input (text.getCharPointer()), limits (limitsToUse) {}

        // True means the text may reach the parser and false means it must not.
        bool run()
        {
            // An empty text, or one whose "<?xml" header never ends, is let through because
            // nothing in it is walked.
            if (input.isEmpty())
                return true;

            if (! skipHeader())
                return true;

            // A document type declaration brings entity expansion, which can call itself forever.
            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
                return false;

            // A root that closes itself or breaks off has no children to walk, so only the counts
            // so far decide.
            if (readElementHead() != Head::open)
                return withinLimits();

            // The root's children sit one level down. From here depth counts the open elements,
            // and the loop ends when the root's own leave step brings it back to 0.
            if (! enterChild())
                return false;

            // Each turn moves on within the current element, leaves it, or descends into a new
            // child. The limits are checked before every turn, so an oversized text stops at the
            // first overrun.
            while (depth > 0 && withinLimits())
            {
                const auto stepStart = input;
                const auto step = readChildStep();

                // The parser's loop holds no state beyond its position: a turn that ends where it
                // began repeats forever (a processing instruction followed by text does this).
                if (step == Step::next && input == stepStart)
                    return false;

                switch (step)
                {
                    case Step::next:    break;
                    case Step::leave:   --depth; break;
                    case Step::descend: if (! enterChild()) return false; break;
                }
            }

            return withinLimits();
        }

    private:
        // none means no element was read. done means an element ended with "/>", broke off, or
        // passed a limit, so it has no children. open means the head ended with '>' and children
        // follow.
        enum class Head { none, done, open };
        enum class Step { next, leave, descend };

        // attributesOfElement covers the current element only and is reset at each head; every
        // other count runs over the whole text.
        bool withinLimits() const noexcept
        {
            return ! unsafe && elements <= limits.maxElements && attributes <= limits.maxAttributes
                && attributesOfElement <= limits.maxAttributesPerElement
                && (int) names.size() <= limits.maxDistinctNames
                && valueAppendBytes <= limits.maxValueAppendBytes;
        }

        // A name the parser makes into an Identifier. Well-formed UTF-8 spells every sequence
        // of characters in one way only, so distinct bytes are distinct names.
        void addName (Pointer start, Pointer end)
        {
            // The set holds views into the text itself, so an existing name adds nothing, and only
            // distinct byte sequences raise the count.
            const auto* first = start.getAddress();
            names.emplace (first, (size_t) (end.getAddress() - first));
        }

        // ValueTree::fromXml names a property after the rest of an attribute name that starts
        // with "base64:", when its value decodes.
        void addAttributeName (Pointer start, Pointer end)
        {
            addName (start, end);
            constexpr int prefixLength = 7;

            // Only a name longer than the prefix adds a second name, so "base64:" alone adds one.
            // For "base64:data", both the full name and "data" are counted, whether or not the
            // value decodes.
            if (end.getAddress() - start.getAddress() > prefixLength
                 && juce::CharacterFunctions::compareUpTo (start, juce::CharPointer_ASCII ("base64:"), prefixLength) == 0)
                addName (start + prefixLength, end);
        }

        // Fails once depth passes maxDepth. The raised depth is left as it is, because a false
        // result ends the walk.
        bool enterChild() noexcept
        {
            return ++depth <= limits.maxDepth;
        }

        // At the end of the text it returns 0, sets outOfData and steps back, so input stays on
        // the terminating zero and later reads stay within the text.
        juce_wchar readNextChar() noexcept
        {
            auto c = input.getAndAdvance();

            if (c == 0)
            {
                outOfData = true;
                --input;
            }

            return c;
        }

        // Returns false only for a "<?xml" header without "?>". White space, comments and
        // processing instructions before and after a complete header are skipped.
        bool skipHeader()
        {
            skipNextWhiteSpace();

            if (juce::CharacterFunctions::compareUpTo (input, juce::CharPointer_ASCII ("<?xml"), 5) == 0)
            {
                auto headerEnd = juce::CharacterFunctions::find (input, juce::CharPointer_ASCII ("?>"));

                if (headerEnd.isEmpty())
                    return false;

                input = headerEnd + 2;
                skipNextWhiteSpace();
            }

            return true;
        }

        // Skips white space, comments and processing instructions in any mix. The end of the text,
        // or a comment or instruction that never closes, sets outOfData, leaving input just past
        // the opener in the latter cases.
        void skipNextWhiteSpace()
        {
            for (;;)
            {
                input.incrementToEndOfWhitespace();

                if (input.isEmpty())
                {
                    outOfData = true;
                    break;
                }

                if (*input == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (closeComment < 0)
                        {
                            outOfData = true;
                            break;
                        }

                        input += closeComment + 3;
                        continue;
                    }

                    if (input[1] == '?')
                    {
                        input += 2;
                        auto closeBracket = input.indexOf (juce::CharPointer_ASCII ("?>"));

                        if (closeBracket < 0)
                        {
                            outOfData = true;
                            break;
                        }

                        input += closeBracket + 2;
                        continue;
                    }
                }

                break;
            }
        }

        // Entered at '&'. The five named entities match regardless of case, numeric ones are
        // stepped over as the parser steps them, and any other name is skipped up to and including
        // its ';'.
        void readEntity (bool inContent)
        {
            ++input;

            for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = (int) std::strlen (name);

                if (input.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
                {
                    input += length;
                    return;
                }
            }

            if (*input == '#')
            {
                ++input;

                if (*input == 'x' || *input == 'X')
                {
                    ++input;
                    int numChars = 0;

                    // At most eight hex digits are taken. A ninth digit or any other character
                    // ends them, and the step below then passes over that character as well.
                    while (input[0] != ';')
                    {
                        if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                        {
                            // The parser steps over the character that ended the digits, even the end.
                            if (input[0] == 0)
                                unsafe = true;

                            break;
                        }

                        ++input;
                    }

                    // Stepping over the terminating zero would leave the text, so that case stops
                    // at unsafe, which ends the walk.
                    if (! unsafe)
                        ++input;
                }
                else if (input[0] >= '0' && input[0] <= '9')
                {
                    int numChars = 0;

                    // Up to twelve characters of any kind are taken before ';', then the character
                    // that stopped them is stepped over. At the end of the text it returns with
                    // input still on the zero.
                    for (;;)
                    {
                        const auto c = input[0];

                        if (c == 0)
                            return;

                        if (c == ';' || ++numChars > 12)
                            break;

                        ++input;
                    }

                    ++input;
                }

                return;
            }

            auto nameStart = input;
            auto closingSemiColon = input.indexOf ((juce_wchar) ';');

            // With no ';' anywhere after it, outOfData is set and input stays just past the '&'.
            if (closingSemiColon < 0)
            {
                outOfData = true;
                return;
            }

            input += closingSemiColon + 1;

            // In element content the parser reads an unknown entity's name that starts with '<'
            // as markup, recursively and outside this walk.
            if (inContent && *nameStart == '<' && closingSemiColon > 1)
                unsafe = true;
        }

        // Entered on the opening quote, which is also the closing one. Each turn reads one piece,
        // either an entity or a run of plain characters, and the loop ends at the matching quote,
        // the end of the text, or an unsafe entity.
        void readQuotedString()
        {
            auto quote = readNextChar();
            const auto* valueStart = input.getAddress();

            while (! outOfData && ! unsafe)
            {
                auto c = readNextChar();

                if (c == quote)
                    break;

                --input;

                // The piece that starts here is appended to what the value holds so far, which
                // is no longer than the text read for it.
                valueAppendBytes += input.getAddress() - valueStart;

                // For "a&amp;b", the pieces start 0, 1 and 6 bytes in, adding 7. The total grows
                // with the square of the number of pieces, which is what maxValueAppendBytes
                // bounds.
                if (c == '&')
                {
                    readEntity (false);
                }
                else
                {
                    for (;;)
                    {
                        auto character = *input;

                        if (character == quote)
                        {
                            ++input;
                            return;
                        }

                        if (character == '&')
                            break;

                        if (character == 0)
                        {
                            outOfData = true;
                            break;
                        }

                        ++input;
                    }
                }
            }
        }

        // The parser's readNextElement up to the point where it would read the children.
        Head readElementHead()
        {
            // Any early stop, such as an attribute without '=' or without a quoted value, returns
            // done, so the element is taken as having no children.
            skipNextWhiteSpace();

            if (outOfData || *input != '<')
                return Head::none;

            ++input;
            auto endOfToken = findEndOfToken (input);

            // With no name right after '<', white space is skipped and the name tried again: "<
            // a>" still opens element a, while "<>" opens none.
            if (endOfToken == input)
            {
                skipNextWhiteSpace();
                endOfToken = findEndOfToken (input);

                if (endOfToken == input)
                    return Head::none;
            }

            // The element is counted and its name added before any attribute, and the per-element
            // count restarts here.
            ++elements;
            attributesOfElement = 0;
            addName (input, endOfToken);
            input = endOfToken;

            for (;;)
            {
                // Checked before each attribute, so a head with very many attributes stops at the
                // first one past a limit.
                if (! withinLimits())
                    return Head::done;

                skipNextWhiteSpace();
                auto c = *input;

                if (c == '/' && input[1] == '>')
                {
                    input += 2;
                    return Head::done;
                }

                if (c == '>')
                {
                    ++input;
                    return Head::open;
                }

                if (! isIdentifierChar (c))
                    return Head::done;

                const auto nameStart = input;
                const auto nameEnd = findEndOfToken (input);
                input = nameEnd;
                skipNextWhiteSpace();

                if (readNextChar() != '=')
                    return Head::done;

                skipNextWhiteSpace();
                auto nextChar = *input;

                if (nextChar != '"' && nextChar != '\'')
                    return Head::done;

                // Only an attribute with '=' and a quoted value is counted, and it is counted
                // before its value is walked.
                ++attributes;
                ++attributesOfElement;
                addAttributeName (nameStart, nameEnd);
                readQuotedString();
            }
        }

        // One turn of the parser's readChildElements loop.
        Step readChildStep()
        {
            // Kept so that text content is walked from its first white-space character, as the
            // content loop below reads it.
            auto preWhitespaceInput = input;
            skipNextWhiteSpace();

            if (outOfData)
                return Step::leave;

            if (*input == '<')
            {
                auto c1 = input[1];

                // A closing tag of any name leaves the current element. Without a '>', input stays
                // on the '<'.
                if (c1 == '/')
                {
                    auto closeTag = input.indexOf ((juce_wchar) '>');

                    if (closeTag >= 0)
                        input += closeTag + 1;

                    return Step::leave;
                }

                // CDATA is stepped over up to "]]>" or the end of the text; nothing inside it is
                // counted.
                if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    input += 9;

                    for (;;)
                    {
                        auto c0 = *input;

                        if (c0 == 0)
                        {
                            outOfData = true;
                            break;
                        }

                        if (c0 == ']' && input[1] == ']' && input[2] == '>')
                        {
                            input += 3;
                            break;
                        }

                        ++input;
                    }

                    return Step::next;
                }

                // Any other '<' starts a child. A head that opens descends one level, one that
                // closes or breaks off is a sibling step, and none leaves the current element.
                switch (readElementHead())
                {
                    case Head::none: return Step::leave;
                    case Head::open: return Step::descend;
                    case Head::done: return Step::next;
                }
            }

            // Text content: characters, entities and comments are stepped over until a '<' that
            // starts no comment, or the end.
            input = preWhitespaceInput;

            for (;;)
            {
                auto c = *input;

                if (c == '<')
                {
                    if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                    {
                        input += 4;
                        auto closeComment = input.indexOf (juce::CharPointer_ASCII ("-->"));

                        if (closeComment < 0)
                        {
                            outOfData = true;
                            return Step::leave;
                        }

                        input += closeComment + 3;
                        continue;
                    }

                    // The '<' is not passed, so the next turn reads it as markup. After a
                    // processing instruction followed by text, input is back where the turn began,
                    // and run treats that turn as endless.
                    return Step::next;
                }

                if (c == 0)
                {
                    outOfData = true;
                    return Step::leave;
                }

                if (c == '&')
                {
                    readEntity (true);

                    // An entity the parser would read as markup ends the walk at once, because
                    // unsafe also makes withinLimits false.
                    if (unsafe)
                        return Step::leave;

                    continue;
                }

                for (;; ++input)
                {
                    auto nextChar = *input;

                    if (nextChar == '\r')
                    {
                        nextChar = '\n';

                        if (input[1] == '\n')
                            continue;
                    }

                    if (nextChar == '<' || nextChar == '&')
                        break;

                    if (nextChar == 0)
                    {
                        outOfData = true;
                        return Step::leave;
                    }
                }
            }
        }

        Pointer input;
        const Limits& limits;
        // outOfData records reaching the end of the text inside a construct. unsafe records input
        // the parser would mishandle and turns every later limit check false.
        bool outOfData = false;
        bool unsafe = false;
        int depth = 0;
        int elements = 0;
        int attributes = 0;
        int attributesOfElement = 0;
        std::unordered_set<std::string_view> names;
        // 64-bit, because a sum that grows with the square of a value's piece count can pass the
        // range of an int on a long value.
        juce::int64 valueAppendBytes = 0;
    };
}

// The byte count is checked before any walk starts. True means the walk met nothing it refuses and
// stayed within every limit.
bool isSafeToParse (const juce::String& text, const Limits& limits)
{
    if ((int) text.getNumBytesAsUTF8() > limits.maxTextBytes)
        return false;

    return ParseWalk (text, limits).run();
}

}
