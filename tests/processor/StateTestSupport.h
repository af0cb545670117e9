/*
 * Test helpers that build, unpack and compare the state blocks of
 * QMVantrelReverseEffectAudioProcessor. makeBlock and makeText build an input block, and textOf
 * undoes makeBlock's framing so a saved block can be compared as text. rawValue, setRaw and
 * allValues read and set parameters through the processor's valueTreeState. allValues and
 * CountingListener both work over the five IDs in allIds, so they cover the same parameters.
 */
#pragma once

#include "processor/PluginProcessor.h"
#include "tests/processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace StateTestSupport
{
    /* Used as the full parameter set by allValues and CountingListener. */
    inline const std::vector<juce::String> allIds { ParameterIds::timeFree, ParameterIds::timeBpm,
                                                    ParameterIds::sync, ParameterIds::filter, ParameterIds::mix };

    /** A state block exactly as the processor writes one: magic, text length, text, zero byte. */
    inline juce::MemoryBlock makeBlock (const std::string& xmlText)
    {
        juce::MemoryBlock block;
        /* Passing false makes the stream write from the block's start instead of appending to it. */
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xmlText.size());
        out.write (xmlText.data(), xmlText.size());
        out.writeByte (0);
        /* Flushing sizes the block to the bytes written before it is returned. */
        out.flush();
        return block;
    }

    /** A document whose root holds the given elements, written as our own states are. */
    inline std::string makeText (const std::string& elements, const std::string& root = "PARAMETERS")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + ">" + elements + "</" + root + ">";
    }

    inline std::string textOf (const juce::MemoryBlock& block)
    {
        /* A block shorter than 9 bytes has no room for the 8-byte header plus the closing zero
           byte, so it gives an empty text. */
        if (block.getSize() < 9)
            return {};

        /* Skips the magic and length, then drops the final zero byte: a 240-byte block gives 231
           characters. */
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    inline std::string savedText (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return textOf (block);
    }

    inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    inline float rawValue (QMVantrelReverseEffectAudioProcessor& processor, const juce::String& id)
    {
        /* Reads the atomic value in the parameter's own units, not the 0 to 1 form. */
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    inline std::map<juce::String, float> allValues (QMVantrelReverseEffectAudioProcessor& processor)
    {
        std::map<juce::String, float> values;

        for (auto& id : allIds)
            values[id] = rawValue (processor, id);

        return values;
    }

    /** Sets a parameter in its own units, as a host or control would. */
    inline void setRaw (QMVantrelReverseEffectAudioProcessor& processor, const juce::String& id, float value)
    {
        /* Converting to 0 to 1 and then setting with notification goes through the same path as a
           host change, so listeners fire. */
        auto* parameter = processor.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Records, in order, the parameter IDs whose listener calls a parameter tree makes. */
    class CountingListener : public juce::AudioProcessorValueTreeState::Listener
    {
    public:
        /* Registers for each ID in allIds, so the tree must outlive this listener. */
        explicit CountingListener (juce::AudioProcessorValueTreeState& treeToWatch) : tree (treeToWatch)
        {
            for (auto& id : allIds)
                tree.addParameterListener (id, this);
        }

        /* Deregisters each ID so the tree does not call a destroyed listener. */
        ~CountingListener() override
        {
            for (auto& id : allIds)
                tree.removeParameterListener (id, this);
        }

        /* Only the ID is kept; repeated calls for one ID appear once per call. */
        void parameterChanged (const juce::String& id, float) override    { calls.push_back (id); }

        std::vector<juce::String> calls;

    private:
        juce::AudioProcessorValueTreeState& tree;
    };

}
