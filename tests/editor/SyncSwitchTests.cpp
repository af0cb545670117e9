/*
 * Drives the editor's sync switch and checks that the switch, the sync parameter and the two time
 * knobs stay in step. The cases cover which time knob shows on opening, a click that flips the
 * parameter as one host gesture, press and hover states that change only the picture, and changes
 * that arrive on the message thread, from a restored state or from another thread. press and
 * release send mouse events straight to the switch's component interface. The test that changes
 * sync from another thread waits with pumpUntil for the knobs to follow.
 */
#include "EditorFixture.h"
#include "SnapshotChecks.h"

#include <thread>

namespace
{
class SyncSwitch : public OpenEditor
{
protected:
    /** A press and release of the primary mouse button over the switch. */
    void press()
    {
        // Through the component interface, as the framework's mouse dispatch calls it.
        static_cast<juce::Component&> (syncSwitch()).mouseDown (mouseEventOnSwitch());
    }

    // Paired with press to make one click; press alone leaves the switch held down.
    void release()
    {
        static_cast<juce::Component&> (syncSwitch()).mouseUp (mouseEventOnSwitch());
    }

    // Builds an event at (17, 17) in the switch's own coordinates, with the left button held, a
    // click count of 1 and the switch as both event component and originator.
    juce::MouseEvent mouseEventOnSwitch()
    {
        auto& button = syncSwitch();
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> centre (17.0f, 17.0f);
        // The five zeros are pressure, orientation, rotation and the two tilts, in the order of
        // juce::MouseEvent's constructor.
        return { juce::Desktop::getInstance().getMainMouseSource(), centre,
                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &button, &button, now, centre, now, 1, false };
    }
};

TEST_F (SyncSwitch, OpeningShowsTheTimeKnobAndPictureForTheCurrentSetting)
{
    for (const bool synced : { true, false })
    {
        SCOPED_TRACE (synced ? "sync on" : "sync off");
        setParameter (ParameterIds::sync, synced ? 1.0f : 0.0f);
        open();

        EXPECT_TRUE (showsTimeKnobFor (synced));
        EXPECT_EQ (syncSwitch().getToggleState(), synced);
        close();
    }
}

// No setParameter before open, so the value a new processor starts with must be sync on.
TEST_F (SyncSwitch, NewInstanceOpensSynced)
{
    open();
    EXPECT_TRUE (showsTimeKnobFor (true));
}

TEST_F (SyncSwitch, ClickFlipsSyncAsOneGestureAndSwapsTheKnobs)
{
    // Counts what the sync parameter reports: gesture starts and ends separately, and every value
    // change.
    struct Gestures : juce::AudioProcessorParameter::Listener
    {
        int begun = 0, ended = 0, values = 0;
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
    } gestures;

    open();
    parameter (ParameterIds::sync).addListener (&gestures);

    // The default is sync on, so the first click must turn it off and the second back on.
    for (const bool expected : { false, true })
    {
        SCOPED_TRACE (expected ? "turning on" : "turning off");
        press();
        release();

        EXPECT_EQ (rawValue (ParameterIds::sync), expected ? 1.0f : 0.0f);
        EXPECT_TRUE (showsTimeKnobFor (expected));
    }

    parameter (ParameterIds::sync).removeListener (&gestures);
    // Two clicks must give exactly two begin and end pairs and two value changes; a click that set
    // the value twice, or outside a gesture, shows up here.
    EXPECT_EQ (gestures.begun, 2);
    EXPECT_EQ (gestures.ended, 2);
    EXPECT_EQ (gestures.values, 2);
}

TEST_F (SyncSwitch, PressingShowsTheOnPictureWithoutChangingSync)
{
    setParameter (ParameterIds::sync, 0.0f);
    open();

    EXPECT_EQ (SnapshotChecks::switchPicture (snapshot(), { 495, 342 }), "off");

    // mouseDown only: the switch is held, the picture changes, but neither the parameter nor the
    // knobs may move until a release.
    press();
    EXPECT_TRUE (syncSwitch().isDown());
    EXPECT_EQ (SnapshotChecks::switchPicture (snapshot(), { 495, 342 }), "on");
    EXPECT_EQ (rawValue (ParameterIds::sync), 0.0f);
    EXPECT_TRUE (showsTimeKnobFor (false));
}

TEST_F (SyncSwitch, HoverAndPressStatesLeaveTheKnobsAlone)
{
    open();
    auto& button = syncSwitch();

    // buttonNormal comes last to leave the switch at rest; sync stays at its default of on, so the
    // synced knob must show after each state.
    for (const auto state : { juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal })
    {
        button.setState (state);
        EXPECT_TRUE (showsTimeKnobFor (true));
    }
}

// A restored state or a host setting "sync" on the message thread reaches the switch's attachment
// before the parameter tree's own record of the value: the knobs must follow all the same.
TEST_F (SyncSwitch, ChangesOnTheMessageThreadSwapTheKnobsAtOnce)
{
    open();

    // The switch's toggle state must follow as well as the knobs.
    setParameter (ParameterIds::sync, 0.0f);
    EXPECT_TRUE (showsTimeKnobFor (false));
    EXPECT_FALSE (syncSwitch().getToggleState());

    setParameter (ParameterIds::sync, 1.0f);
    EXPECT_TRUE (showsTimeKnobFor (true));
}

TEST_F (SyncSwitch, RestoredStateSwapsTheKnobsAtOnce)
{
    open();

    setParameter (ParameterIds::sync, 0.0f);
    // The copy is taken with sync off and sync is then turned on, so replaceState has to carry the
    // value back and swap the knobs without any click.
    const auto stateWithoutSync = processor.valueTreeState.copyState();
    setParameter (ParameterIds::sync, 1.0f);
    ASSERT_TRUE (showsTimeKnobFor (true));

    processor.valueTreeState.replaceState (stateWithoutSync);
    EXPECT_EQ (rawValue (ParameterIds::sync), 0.0f);
    EXPECT_TRUE (showsTimeKnobFor (false));
}

TEST_F (SyncSwitch, AutomationFromAnotherThreadSwapsTheKnobsOnTheMessageThread)
{
    open();

    for (const bool synced : { false, true })
    {
        SCOPED_TRACE (synced ? "automated on" : "automated off");
        // The thread is joined before any check, so the parameter is already set; only the knob
        // swap is left to the message loop that pumpUntil runs.
        std::thread automation ([this, synced] { setParameter (ParameterIds::sync, synced ? 1.0f : 0.0f); });
        automation.join();

        EXPECT_TRUE (pumpUntil ([&] { return showsTimeKnobFor (synced); }));
        EXPECT_EQ (syncSwitch().getToggleState(), synced);
    }
}

TEST_F (SyncSwitch, HiddenTimeKnobKeepsFollowingItsParameter)
{
    open();
    // With sync on by default, the free-time knob starts hidden.
    ASSERT_FALSE (slider (timeFree).isVisible());

    setParameter (ParameterIds::timeFree, 750.0f);
    EXPECT_EQ (slider (timeFree).getValue(), 750.0);

    // This click turns sync off and reveals the free-time knob, which must still hold the value
    // set while it was hidden.
    press();
    release();
    EXPECT_TRUE (slider (timeFree).isVisible());
    EXPECT_EQ (slider (timeFree).getValue(), 750.0);
}
} // namespace
