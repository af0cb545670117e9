#pragma once

#include <juce_core/juce_core.h>

/**
    Decides whether a saved state's XML text may be handed to JUCE's XmlDocument parser.

    The parser recurses once per nesting level, expands markup hidden in entity names and
    document type declarations, and steps past the end of its text on a trailing "&#x"
    reference; names it meets go into the process-wide string pool. A state comes from hosts,
    presets and projects of any origin, so before parsing, the text is walked the way the
    parser walks it, without recursion, and refused when it would take the parser outside
    bounded stack, memory, or time in proportion to its size. Our own states (one root holding
    flat elements) always pass.
*/
namespace StateTextGuard
{
    /** Bounds on what a state's text may hold. */
    struct Limits
    {
        int maxTextBytes = 1 << 20;
        int maxDepth = 64;
        int maxElements = 16384;
        int maxAttributes = 32768;

        /** JUCE looks an element's attributes up one by one (when it writes them back, and when
            we look for repeated ones), so an element's work grows with the square of its
            attributes. Ours hold two. */
        int maxAttributesPerElement = 64;

        /** Each new element or attribute name is inserted into JUCE's string pool, a sorted
            array, moving every pooled name that sorts after it. Ours use four. */
        int maxDistinctNames = 256;

        /** The parser builds an attribute value piece by piece (runs of text, references such as
            "&amp;"), and each append measures and copies what came before it: the bytes so
            copied, over all values of the text. */
        juce::int64 maxValueAppendBytes = 1 << 24;
    };

    /** True when the bytes are well-formed UTF-8. JUCE's character pointers skip a lead byte's
        continuation bytes without looking at them, and its strings count bytes from the decoded
        characters, so an incomplete or overlong sequence would carry reading past the end of the
        text or make a saved text lose bytes. */
    bool isWellFormedUtf8 (const char* text, size_t numBytes) noexcept;

    /** True when parsing the text with juce::parseXML stays within the limits. */
    bool isSafeToParse (const juce::String& text, const Limits& limits = {});
}
