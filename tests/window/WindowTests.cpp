#include "HostedPlugin.h"
#include "hostkit/HostKit.h"
#include "XServer.h"
#include "../editor/SnapshotChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace SnapshotChecks;

const auto bundle = PluginLocation::resolveBundle (VANTREL_DEFAULT_BUNDLE);
const juce::File screenshots (VANTREL_SCREENSHOT_DIR);

class PluginWindowTest : public testing::Test
{
protected:
    HostedPlugin host { bundle };

    void SetUp() override
    {
        ASSERT_TRUE (host.isLoaded()) << host.error();
    }

    juce::AudioProcessorParameter& parameterNamed (const juce::String& name) { return parameterNamed (host, name); }

    juce::AudioProcessorParameter& parameterNamed (HostedPlugin& plugin, const juce::String& name)
    {
        auto* parameter = plugin.parameter (name);
        if (parameter == nullptr)
        {
            ADD_FAILURE() << "no parameter " << name;
            return *plugin.plugin().getParameters().getFirst();
        }
        return *parameter;
    }

    /** What the screen shows of the editor, in editor coordinates. */
    static juce::Image captureEditor (const HostedPlugin& plugin)
    {
        const auto area = plugin.editorScreenBounds();
        const auto capture = XServer::captureScreen (area.getX(), area.getY(), area.getWidth(), area.getHeight());

        juce::Image image (juce::Image::ARGB, juce::jmax (1, capture.width), juce::jmax (1, capture.height), true);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < capture.height; ++y)
            for (int x = 0; x < capture.width; ++x)
                pixels.setPixelColour (x, y, juce::Colour (capture.argb[(size_t) (y * capture.width + x)]));
        return image;
    }

    static void save (const juce::Image& image, const juce::String& name)
    {
        screenshots.createDirectory();
        const auto file = screenshots.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    /** The faults a screenshot shows, given the expected parameter state: empty when it shows the
        background, the knobs' thumb dots at their values and the right switch picture. */
    juce::String faultsIn (HostedPlugin& plugin, const juce::Image& image)
    {
        if (image.getBounds() != juce::Rectangle<int> (0, 0, 800, 400))
            return "the editor is " + image.getBounds().toString();

        auto value = [&] (const char* name) { return parameterNamed (plugin, name).getValue(); };
        const auto synced = value ("Sync") >= 0.5f;
        const juce::Array<juce::Rectangle<int>> controls { juce::Rectangle<int> { 460, 126, 170, 170 },
                                                           juce::Rectangle<int> { 373, 221, 80, 80 },
                                                           juce::Rectangle<int> { 637, 221, 80, 80 },
                                                           juce::Rectangle<int> { 495, 342, 35, 35 } };
        juce::StringArray faults;

        if (const auto mismatches = countBackgroundMismatches (image, controls); mismatches > 0)
            faults.add (juce::String (mismatches) + " pixels do not show the background");

        faults.add (checkKnobAt (image, timeKnob, value (synced ? "Time BPM" : "Time Free")));
        faults.add (checkKnobAt (image, filterKnob, value ("Filter")));
        faults.add (checkKnobAt (image, mixKnob, value ("Mix")));

        if (const auto shown = switchPicture (image, { 495, 342 }); shown != (synced ? "on" : "off"))
            faults.add ("the switch shows the " + shown + " picture");

        faults.removeEmptyStrings();
        return faults.joinIntoString ("; ");
    }

    /** Waits for the window to show what it should, then returns the faults left, if any. */
    juce::String waitForLandmarks (juce::Image& image) { return waitForLandmarks (host, image); }

    juce::String waitForLandmarks (HostedPlugin& plugin, juce::Image& image)
    {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            image = captureEditor (plugin);
            if (faultsIn (plugin, image).isEmpty())
                break;
            HostedPlugin::pumpMessages (100);
        }
        return faultsIn (plugin, image);
    }
};

TEST_F (PluginWindowTest, HostOpensTheEditorAsDesigned)
{
    ASSERT_TRUE (host.plugin().hasEditor());
    ASSERT_TRUE (host.openWindow());
    EXPECT_EQ (host.editorScreenBounds().getWidth(), 800);
    EXPECT_EQ (host.editorScreenBounds().getHeight(), 400);

    juce::Image image;
    const auto faults = waitForLandmarks (image);
    save (image, "editor-window");
    EXPECT_EQ (faults, "");
}

TEST_F (PluginWindowTest, ClosingAndReopeningGivesAnIdenticalWindow)
{
    ASSERT_TRUE (host.openWindow());
    juce::Image first;
    ASSERT_EQ (waitForLandmarks (first), "");
    host.closeWindow();

    ASSERT_TRUE (host.openWindow());
    juce::Image second;
    ASSERT_EQ (waitForLandmarks (second), "");
    save (second, "editor-window-reopened");

    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            differing += first.getPixelAt (x, y) != second.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST_F (PluginWindowTest, HostChangingSyncSwapsTheKnobsInTheOpenWindow)
{
    ASSERT_TRUE (host.openWindow());
    juce::Image image;
    ASSERT_EQ (waitForLandmarks (image), "");

    // Free time at 1000 ms puts its dot where the division knob's dot is not.
    parameterNamed ("Time Free").setValueNotifyingHost ((1000.0f - 20.0f) / 1980.0f);
    parameterNamed ("Sync").setValueNotifyingHost (0.0f);
    EXPECT_EQ (waitForLandmarks (image), "");
    save (image, "editor-window-sync-off");

    parameterNamed ("Sync").setValueNotifyingHost (1.0f);
    EXPECT_EQ (waitForLandmarks (image), "");
}
TEST_F (PluginWindowTest, TwoInstancesWindowsOpenAtOnceAndOutliveEachOther)
{
    HostedPlugin other { bundle };
    ASSERT_TRUE (other.isLoaded()) << other.error();

    ASSERT_TRUE (host.openWindow ({ 20, 20 }));
    ASSERT_TRUE (other.openWindow ({ 20, 500 }));

    juce::Image image;
    EXPECT_EQ (waitForLandmarks (host, image), "");

    // Both editors follow their own parameters while both are open.
    parameterNamed (other, "Filter").setValueNotifyingHost (0.4f);
    parameterNamed (other, "Mix").setValueNotifyingHost (0.25f);
    EXPECT_EQ (waitForLandmarks (other, image), "");
    EXPECT_EQ (waitForLandmarks (host, image), "");

    // Closing the first window leaves the second as it was.
    host.closeWindow();
    EXPECT_EQ (waitForLandmarks (other, image), "");
    save (image, "second-instance-after-first-closed");
}

// The instances share the host's run loop: everything the plug-in draws is dispatched from it. An
// editor that closes must give up only its own claim on that loop, whichever one it is, so that the
// editor left open still follows what the host does.
TEST_F (PluginWindowTest, EditorLeftOpenKeepsRepaintingAfterTheOtherCloses)
{
    for (const auto closeFirstOpened : { true, false })
    {
        SCOPED_TRACE (closeFirstOpened ? "the first opened window closes" : "the last opened window closes");

        HostedPlugin first { bundle }, second { bundle };
        ASSERT_TRUE (first.isLoaded()) << first.error();
        ASSERT_TRUE (second.isLoaded()) << second.error();
        ASSERT_TRUE (first.openWindow ({ 20, 20 }));
        ASSERT_TRUE (second.openWindow ({ 20, 500 }));

        auto& closing = closeFirstOpened ? first : second;
        auto& remaining = closeFirstOpened ? second : first;

        juce::Image image;
        ASSERT_EQ (waitForLandmarks (remaining, image), "");
        closing.closeWindow();

        // Free time at 1000 ms puts its dot where the division knob's dot is not, so the picture
        // shows which knob is drawn.
        parameterNamed (remaining, "Time Free").setValueNotifyingHost ((1000.0f - 20.0f) / 1980.0f);
        parameterNamed (remaining, "Sync").setValueNotifyingHost (0.0f);
        EXPECT_EQ (waitForLandmarks (remaining, image), "");
        save (image, closeFirstOpened ? "remaining-second-window-sync-off" : "remaining-first-window-sync-off");

        parameterNamed (remaining, "Sync").setValueNotifyingHost (1.0f);
        EXPECT_EQ (waitForLandmarks (remaining, image), "");
    }
}
} // namespace
