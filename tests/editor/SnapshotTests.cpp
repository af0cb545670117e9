/*
 * Renders the open editor into images and checks them against the landmarks in SnapshotChecks: the
 * background picture at half scale everywhere outside the child components, each knob's thumb dot
 * at its value inside its disc, the switch picture for each sync and button state, and the
 * background around that picture. Parameters are set before each open(), and each multi-case test
 * closes the editor before the next case opens it again.
 */
#include "EditorFixture.h"
#include "SnapshotChecks.h"

namespace
{
using namespace SnapshotChecks;

class Snapshot : public OpenEditor
{
protected:
    // Takes the bounds of every child of the editor; countBackgroundMismatches skips the colour
    // comparison inside them but still counts any pixel there with alpha below 250.
    juce::Array<juce::Rectangle<int>> controlAreas() const
    {
        juce::Array<juce::Rectangle<int>> areas;
        for (auto* child : editor->getChildren())
            areas.add (child->getBounds());
        return areas;
    }
};

TEST_F (Snapshot, BackgroundCoversTheWholeEditorAtHalfScale)
{
    open();
    const auto image = snapshot();
    // The editor must be exactly half the background picture's size, since picture pixels are read
    // at twice each editor coordinate; ASSERT stops the test here rather than counting against a
    // wrong mapping.
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 800, 400));
    EXPECT_EQ (countBackgroundMismatches (image, controlAreas()), 0);
}

TEST_F (Snapshot, ThumbDotsSitInsideTheirDiscsAtTheValues)
{
    // Both time values are set in every case, and synced chooses which of the two sliders
    // checkKnob reads at the shared time knob position.
    struct Case { const char* what; float timeFree, timeBpm, filter, mix; bool synced; };
    // At the lowest and highest values the dot sits at a track end, so checkKnob skips the arc
    // probe at that end (0.1 rad from it, within 0.6 of the dot) and checks only the far end.
    const Case cases[] {
        { "defaults",       200.0f, 13.0f, 20000.0f, 100.0f, true },
        { "lowest values",   20.0f,  0.0f,    20.0f,   0.0f, false },
        { "highest values", 2000.0f, 19.0f, 20000.0f, 100.0f, false },
        { "middle values",  1000.0f,  9.0f,  1000.0f,  50.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setParameter (ParameterIds::timeFree, c.timeFree);
        setParameter (ParameterIds::timeBpm, c.timeBpm);
        setParameter (ParameterIds::filter, c.filter);
        setParameter (ParameterIds::mix, c.mix);
        setParameter (ParameterIds::sync, c.synced ? 1.0f : 0.0f);
        open();

        const auto image = snapshot();
        EXPECT_EQ (checkKnob (image, timeKnob, slider (c.synced ? timeBpm : timeFree)), "");
        EXPECT_EQ (checkKnob (image, filterKnob, slider (filter)), "");
        EXPECT_EQ (checkKnob (image, mixKnob, slider (mix)), "");
        close();
    }
}

TEST_F (Snapshot, SwitchShowsThePictureForItsState)
{
    // switchPicture samples 8 and 26 to the right of this point and 17 below it.
    const juce::Point<int> switchTopLeft (495, 342);

    for (const bool synced : { true, false })
    {
        SCOPED_TRACE (synced ? "sync on" : "sync off");
        setParameter (ParameterIds::sync, synced ? 1.0f : 0.0f);
        open();

        EXPECT_EQ (switchPicture (snapshot(), switchTopLeft), synced ? "on" : "off");

        // Under the pointer the picture stays; held down, the on picture shows.
        syncSwitch().setState (juce::Button::buttonOver);
        EXPECT_EQ (switchPicture (snapshot(), switchTopLeft), synced ? "on" : "off");
        syncSwitch().setState (juce::Button::buttonDown);
        EXPECT_EQ (switchPicture (snapshot(), switchTopLeft), "on");
        close();
    }
}

TEST_F (Snapshot, AroundTheSwitchPictureTheBackgroundShows)
{
    open();
    const auto image = snapshot();
    const auto picture = background();

    // The transparent strips above and below the 35 x 17 picture, and the pill's rounded corners.
    for (const auto& [x, y] : { std::pair { 512, 344 }, { 512, 374 }, { 495, 351 }, { 529, 367 } })
    {
        SCOPED_TRACE (juce::String (x) + ", " + juce::String (y));
        // Each editor pixel is compared with the single picture pixel at twice its coordinates,
        // not the 2 x 2 mean countBackgroundMismatches uses, hence the tolerance of 24 rather than
        // 6.
        EXPECT_TRUE (isNear (image.getPixelAt (x, y), picture.getPixelAt (2 * x, 2 * y), 24));
    }
}
} // namespace
