#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The built plug-in as a DAW has it: loaded from its VST3 bundle through JUCE's VST3 hosting,
    with its editor obtained by createEditorIfNeeded and shown in a top-level window.
*/
class HostedPlugin
{
public:
    /** Loads the bundle's plug-in through the host kit; check isLoaded() and error(). */
    explicit HostedPlugin (const juce::File& bundle);
    ~HostedPlugin();

    bool isLoaded() const { return instance != nullptr; }
    const juce::String& error() const { return loadError; }
    juce::AudioPluginInstance& plugin() { return *instance; }

    /** Opens the plug-in's window at the given screen position and waits until it is on screen.
        Returns false if the plug-in has no editor or the window does not appear. */
    bool openWindow (juce::Point<int> topLeft = { 40, 40 });

    /** Closes the window: the editor is deleted with it, as when a user closes a DAW's window. */
    void closeWindow();

    /** The editor's area on the screen while the window is open. */
    juce::Rectangle<int> editorScreenBounds() const;

    /** Lets both the host's and the plug-in's messages run for a while. */
    static void pumpMessages (int milliseconds);

    /** The hosted parameter with this name; the test fails if there is none. */
    juce::AudioProcessorParameter* parameter (const juce::String& name);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::AudioProcessorEditor* editor = nullptr;
    juce::String loadError;
};
