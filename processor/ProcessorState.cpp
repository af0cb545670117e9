#include "PluginProcessor.h"
#include "SafeNumberText.h"
#include "StateTextGuard.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace
{
    // "VC2!" read as a little-endian 32-bit integer, as juce::AudioProcessor::copyXmlToBinary writes it.
    constexpr juce::uint32 stateMagic = 0x21324356;
    constexpr int stateHeaderSize = 8;

    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier parameterElementType { "PARAM" };

    /** The XML text of a state block, or an empty string when the block is refused. */
    juce::String readStateText (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= stateHeaderSize)
            return {};

        const auto* bytes = static_cast<const char*> (data);

        if (juce::ByteOrder::littleEndianInt (bytes) != stateMagic)
            return {};

        const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

        if (declaredLength <= 0)
            return {};

        // The text ends at the declared length, at the end of the data or at a zero byte,
        // whichever comes first.
        const auto* text = bytes + stateHeaderSize;
        auto length = (size_t) juce::jmin (sizeInBytes - stateHeaderSize, declaredLength);

        if (const auto* zero = std::memchr (text, 0, length))
            length = (size_t) (static_cast<const char*> (zero) - text);

        if (length == 0 || length > (size_t) StateTextGuard::Limits().maxTextBytes
             || ! StateTextGuard::isWellFormedUtf8 (text, length))
            return {};

        return juce::String::fromUTF8 (text, (int) length);
    }

    /** The XML text of a state block when our reader takes it, else an empty string. */
    juce::String readableStateText (const void* data, int sizeInBytes)
    {
        auto text = readStateText (data, sizeInBytes);
        return text.isNotEmpty() && StateTextGuard::isSafeToParse (text) ? text : juce::String();
    }

    /** A "value" as the parameter tree reads it, without JUCE's overflow on long exponents. */
    float readValue (const juce::var& value)
    {
        return value.isString() ? (float) SafeNumberText::readDouble (value.toString()) : (float) value;
    }

    /** An element may repeat an attribute. The tree reads the first, but would write the last,
        so a save would restore another value; only the first is kept. */
    void keepFirstOnly (juce::ValueTree& child, const juce::Identifier& name)
    {
        int count = 0;

        for (int i = 0; i < child.getNumProperties(); ++i)
            count += child.getPropertyName (i) == name ? 1 : 0;

        if (count < 2)
            return;

        const auto first = child.getProperty (name);

        while (child.hasProperty (name))
            child.removeProperty (name, nullptr);

        child.setProperty (name, first, nullptr);
    }

    /** Readies a restored tree before it replaces the parameter tree, so that the values it brings
        about are those of a sound reader. */
    void prepareRestoredTree (juce::AudioProcessorValueTreeState& valueTreeState, juce::ValueTree& tree)
    {
        // The values the parameters hold as the tree's children are applied in order.
        std::map<juce::String, float> running;

        for (auto* parameter : valueTreeState.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                running[ranged->paramID] = valueTreeState.getRawParameterValue (ranged->paramID)->load();

        std::set<juce::String> restored;

        for (auto child : tree)
        {
            const auto id = child.getProperty (idProperty).toString();
            auto* parameter = valueTreeState.getParameter (id);

            if (parameter == nullptr)
                continue;

            restored.insert (id);
            keepFirstOnly (child, idProperty);
            keepFirstOnly (child, valueProperty);
            auto& current = running[id];
            if (const auto* text = child.getPropertyPointer (valueProperty); text != nullptr && text->isString())
            {
                const auto bounded = SafeNumberText::withBoundedExponent (text->toString());

                if (bounded != text->toString())
                    child.setProperty (valueProperty, bounded, nullptr);
            }

            const auto* value = child.getPropertyPointer (valueProperty);

            if (value == nullptr)
            {
                current = parameter->convertFrom0to1 (parameter->getDefaultValue());
                continue;
            }

            auto target = readValue (*value);

            // A "value" of nan would pass through the range limits unchanged; like any other text
            // that is no number, it reads as 0.
            if (std::isnan (target))
            {
                target = 0.0f;
                child.setProperty (valueProperty, 0.0, nullptr);
            }

            const auto limited = parameter->convertFrom0to1 (parameter->convertTo0to1 (target));

            // A value that the range or the grid brings back to the current one changes nothing;
            // holding the current value lets the tree skip the parameter, so no listener runs.
            if (target != current && limited == current)
                child.setProperty (valueProperty, current, nullptr);

            current = limited;
        }

        // A parameter without an element keeps its value: the tree would otherwise add an element
        // holding its id alone and reset the parameter to its default.
        for (const auto& [id, value] : running)
        {
            if (restored.count (id) == 0)
            {
                juce::ValueTree child (parameterElementType);
                child.setProperty (idProperty, id, nullptr);
                child.setProperty (valueProperty, value, nullptr);
                tree.appendChild (child, nullptr);
            }
        }
    }

    /** A tree of the parameters alone, each element holding its id and current value. */
    juce::ValueTree parameterValuesOnly (juce::AudioProcessorValueTreeState& valueTreeState)
    {
        juce::ValueTree tree (valueTreeState.state.getType());

        for (auto* parameter : valueTreeState.processor.getParameters())
        {
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                juce::ValueTree child (parameterElementType);
                child.setProperty (idProperty, ranged->paramID, nullptr);
                child.setProperty (valueProperty, valueTreeState.getRawParameterValue (ranged->paramID)->load(), nullptr);
                tree.appendChild (child, nullptr);
            }
        }

        return tree;
    }

    /** Parses a text that the guard let through and, when its root is the parameter tree's,
        restores from it. */
    void restoreFromText (juce::AudioProcessorValueTreeState& valueTreeState, const juce::String& text)
    {
        auto xml = juce::parseXML (text);

        if (xml == nullptr || ! xml->hasTagName (valueTreeState.state.getType()))
            return;

        auto tree = juce::ValueTree::fromXml (*xml);
        prepareRestoredTree (valueTreeState, tree);
        valueTreeState.replaceState (tree);
    }
}

void QMVantrelReverseEffectAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();

    // The tree keeps a restored "value" text while it reads as the parameter's value; a text
    // that does not (a parameter left unchanged by a value out of range, or a child appended
    // with its id alone) would restore something else, so the current value is written instead.
    for (auto child : state)
    {
        if (auto* parameter = valueTreeState.getParameter (child.getProperty (idProperty).toString()))
        {
            const auto current = valueTreeState.getRawParameterValue (parameter->paramID)->load();
            const auto* value = child.getPropertyPointer (valueProperty);

            if (value == nullptr || readValue (*value) != current)
                child.setProperty (valueProperty, current, nullptr);
        }
    }

    destData.reset();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);

    // What a restored text carried along, with what its restore added (elements for missing
    // parameters, their names, values written as numbers, references for characters outside
    // ASCII), can take the saved text past what our reader takes: the parameter values alone are
    // saved instead, so that every save restores.
    if (readableStateText (destData.getData(), (int) destData.getSize()).isEmpty())
    {
        destData.reset();
        copyXmlToBinary (*parameterValuesOnly (valueTreeState).createXml(), destData);
    }
}

void QMVantrelReverseEffectAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto text = readableStateText (data, sizeInBytes);

    if (text.isEmpty())
        return;

    restoreFromText (valueTreeState, text);

    // The parser put the text's names into JUCE's process-wide string pool, a sorted array into
    // which every new name is inserted, and the names of the text or of the tree it replaced
    // would stay there until the pool's own collection, up to 30 s later, each making the next
    // insertions slower. A text brings only a bounded number of them: they are collected now.
    juce::StringPool::getGlobalPool().garbageCollect();
}
