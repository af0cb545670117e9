#pragma once

#include "hostkit/PluginHost.h"
#include "hostkit/PluginLocation.h"

#include <gtest/gtest.h>

/** The bundle under test: this build's Vantrel.vst3, or the one VANTREL_VST3 names. */
inline juce::File bundleUnderTest()
{
    return PluginLocation::resolveBundle (VANTREL_DEFAULT_BUNDLE);
}

/** The VST3 parameter ID the client derives from a JUCE parameter ID: h = 31h + c, top bit cleared. */
inline juce::uint32 vst3ParameterId (const char* id)
{
    juce::uint32 hash = 0;

    for (auto* c = id; *c != 0; ++c)
        hash = 31u * hash + (juce::uint32) (unsigned char) *c;

    return hash & 0x7fffffffu;
}

/** A fresh instance loaded from the bundle through JUCE's VST3 hosting, prepared for playback. */
class HostedPluginTest : public testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    /** Loaded as a host loads it, before any layout change or preparation. */
    std::unique_ptr<juce::AudioPluginInstance> loadUnprepared()
    {
        juce::String error;
        auto instance = PluginHost::load (bundleUnderTest(), sampleRate, blockSize, error);

        if (instance == nullptr)
            throw std::runtime_error (("cannot load the bundle: " + error).toStdString());

        return instance;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadFresh (const juce::AudioChannelSet& layout = juce::AudioChannelSet::stereo())
    {
        auto instance = loadUnprepared();

        if (layout != juce::AudioChannelSet::stereo())
        {
            EXPECT_TRUE (PluginHost::setMainLayout (*instance, layout));
        }

        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    juce::AudioProcessorParameter& parameter (juce::AudioProcessor& instance, const juce::String& name)
    {
        auto* found = PluginHost::findParameter (instance, name);

        if (found == nullptr)
            throw std::runtime_error (("no parameter " + name).toStdString());

        return *found;
    }
};
