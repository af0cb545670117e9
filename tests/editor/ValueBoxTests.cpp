/*
 * Types text into each knob's value box as a user would, then checks the value that reaches the
 * parameter and the text the box shows afterwards. type takes the Label as the slider's first
 * child, opens its text editor, sets the text, presses return and waits up to 500 for the editor
 * to close. The fixture opens the editor in SetUp, so every test starts with it open.
 */
#include "EditorFixture.h"

namespace
{
class ValueBoxes : public OpenEditor
{
protected:
    void SetUp() override { open(); }

    /** Types into a knob's value box the way a user does: open the editor, type, press return. */
    void type (Child child, const juce::String& text)
    {
        // A failed ASSERT inside this helper returns from type only; the test goes on, and its own
        // value check then fails.
        auto* box = dynamic_cast<juce::Label*> (slider (child).getChildComponent (0));
        ASSERT_NE (box, nullptr);
        box->showEditor();
        auto* field = box->getCurrentTextEditor();
        ASSERT_NE (field, nullptr);
        field->setText (text, true);
        field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The result of pumpUntil is ignored: if the text editor stays open, the test's next check
        // reports it.
        pumpUntil ([box] { return box->getCurrentTextEditor() == nullptr; }, 500);
    }
};

TEST_F (ValueBoxes, TypedValuesReachTheirParameters)
{
    struct Case { Child child; const char* id; const char* typed; float expected; };
    // The time-division parameter holds an index, so "1 BAR" is expected as 18.
    const Case cases[] {
        { timeFree, "timeFree", "150",      150.0f },
        { timeFree, "timeFree", "320 ms",   320.0f },
        { timeFree, "timeFree", "5 ms",      20.0f },   // limited to the range
        { mix,      "mix",      "50",        50.0f },
        { mix,      "mix",      "25.5 %",    25.5f },
        { filter,   "filter",   "2 kHz",   2000.0f },
        { filter,   "filter",   "500 Hz",   500.0f },
        { timeBpm,  "timeBpm",  "1 BAR",     18.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        type (c.child, c.typed);
        // A tolerance of 0.005 admits float rounding of values such as 25.5.
        EXPECT_NEAR (rawValue (c.id), c.expected, 0.005f);
    }
}

TEST_F (ValueBoxes, BoxesShowTheNewValueWithTheirSuffix)
{
    type (timeFree, "320");
    type (mix, "25 %");

    auto text = [this] (Child child) { return dynamic_cast<juce::Label*> (slider (child).getChildComponent (0))->getText(); };
    // Boxes show two decimals and the unit whether or not one was typed: "320" alone shows as
    // "320.00 ms".
    EXPECT_EQ (text (timeFree), "320.00 ms");
    EXPECT_EQ (text (mix), "25.00 %");
}
} // namespace
