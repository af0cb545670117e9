#pragma once

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <functional>

/** A processor with its editor open, as a host has it after opening the plug-in's window. */
class OpenEditor : public testing::Test
{
protected:
    /** The editor's children, in the order the editor adds them. */
    enum Child { timeFree = 0, timeBpm = 1, syncSwitchChild = 2, filter = 3, mix = 4 };

    QMVantrelReverseEffectAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    void open() { editor.reset (processor.createEditorIfNeeded()); }
    // As a host closes the window: the processor is told first, then the editor goes.
    void close()
    {
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    ~OpenEditor() override { close(); }

    juce::Slider& slider (Child child) const
    {
        return *dynamic_cast<juce::Slider*> (editor->getChildComponent ((int) child));
    }

    juce::ImageButton& syncSwitch() const
    {
        return *dynamic_cast<juce::ImageButton*> (editor->getChildComponent ((int) syncSwitchChild));
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.valueTreeState.getParameter (id);
    }

    void setParameter (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    float rawValue (const juce::String& id)
    {
        return processor.valueTreeState.getRawParameterValue (id)->load();
    }

    /** True when exactly the time knob that belongs to the given sync setting is visible. */
    bool showsTimeKnobFor (bool synced) const
    {
        return slider (timeBpm).isVisible() == synced && slider (timeFree).isVisible() == ! synced;
    }

    static void pumpMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    static bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 2000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            pumpMessages (5);
        return condition();
    }

    juce::Image snapshot() const
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }
};
