/*
 * Hosts the built plug-in the way a DAW does: PluginHost::load gives an instance prepared for
 * 44100 Hz and 512-sample blocks, and openWindow puts its editor into a top-level DocumentWindow.
 * The window owns the editor, while the raw editor pointer is kept only to read its screen bounds.
 * Native work runs through the message loop, so the methods pump it after each step that needs it.
 * Teardown closes the window before the instance goes.
 */
#include "HostedPlugin.h"

#include "hostkit/HostKit.h"

namespace
{
// The close button does nothing, so only closeWindow ends the window.
class PluginWindow : public juce::DocumentWindow
{
public:
    PluginWindow (juce::AudioProcessorEditor* editor, juce::Point<int> topLeft)
        : DocumentWindow ("Vantrel", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        // With the window owning the editor, deleting the window also deletes the editor.
        setContentOwned (editor, true);
        setTopLeftPosition (topLeft);
        setVisible (true);
    }

    void closeButtonPressed() override {}
};
} // namespace

HostedPlugin::HostedPlugin (const juce::File& bundle)
{
    instance = PluginHost::load (bundle, 44100.0, 512, loadError);
}

juce::AudioProcessorParameter* HostedPlugin::parameter (const juce::String& name)
{
    return instance != nullptr ? PluginHost::findParameter (*instance, name) : nullptr;
}

// The window, and with it the editor, is destroyed before the instance that created it, and then
// the queued messages run out.
HostedPlugin::~HostedPlugin()
{
    closeWindow();
    instance.reset();
    pumpMessages (50);
}

bool HostedPlugin::openWindow (juce::Point<int> topLeft)
{
    if (instance == nullptr || ! instance->hasEditor())
        return false;

    editor = instance->createEditorIfNeeded();
    if (editor == nullptr)
        return false;

    // A failed window still returns the result of isOnDesktop and isShowing after pumping, so a
    // caller sees false instead of waiting.
    window = std::make_unique<PluginWindow> (editor, topLeft);

    // The plug-in's view is attached once the window has a native peer, and then paints itself.
    pumpMessages (600);
    return window->isOnDesktop() && window->isShowing();
}

void HostedPlugin::closeWindow()
{
    window.reset();
    // The pointer is cleared because the editor was deleted with the window.
    editor = nullptr;
    pumpMessages (100);
}

juce::Rectangle<int> HostedPlugin::editorScreenBounds() const
{
    // While no window is open this gives an empty rectangle, and a capture of it has no pixels.
    return editor != nullptr ? editor->getScreenBounds() : juce::Rectangle<int>();
}

void HostedPlugin::pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
