/*
 * Tests the editor's fixed layout. Each test opens the editor through the fixture in SetUp and
 * checks one thing: the window, the children's order and bounds, the knob and switch settings, the
 * shared colours, the default value texts, or that closing and reopening gives identical pixels.
 */
#include "EditorFixture.h"

namespace
{
class EditorLayout : public OpenEditor
{
protected:
    // Every test starts with the editor open; OpenEditor's destructor closes it again.
    void SetUp() override { open(); }
};

TEST_F (EditorLayout, ProcessorOffersItsOwnWindow)
{
    EXPECT_TRUE (processor.hasEditor());
    // The cast succeeds only if the processor hands out its own editor class.
    EXPECT_NE (dynamic_cast<QMVantrelReverseEffectAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), editor.get());
}

TEST_F (EditorLayout, WindowIsAFixed800By400)
{
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_FALSE (editor->isOpaque());
}

TEST_F (EditorLayout, ChildrenComeInOrderWithTheirBounds)
{
    struct Expected { const char* what; juce::Rectangle<int> bounds; bool isSlider; };
    // Both time sliders occupy the same rectangle; the child order matches OpenEditor's Child
    // enum.
    const Expected expected[] {
        { "timeFreeSlider", { 460, 126, 170, 170 }, true },
        { "timeBpmSlider",  { 460, 126, 170, 170 }, true },
        { "syncButton",     { 495, 342,  35,  35 }, false },
        { "filterSlider",   { 373, 221,  80,  80 }, true },
        { "mixSlider",      { 637, 221,  80,  80 }, true },
    };

    // ASSERT keeps the loop below from indexing children that do not exist.
    ASSERT_EQ (editor->getNumChildComponents(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (expected[i].what);
        auto* child = editor->getChildComponent (i);
        EXPECT_EQ (child->getBounds(), expected[i].bounds);
        // Each child must be exactly one of a Slider or an ImageButton.
        EXPECT_EQ (dynamic_cast<juce::Slider*> (child) != nullptr, expected[i].isSlider);
        EXPECT_EQ (dynamic_cast<juce::ImageButton*> (child) != nullptr, ! expected[i].isSlider);
    }
}

TEST_F (EditorLayout, KnobsAreRotaryWithAnEditableValueBoxAbove)
{
    // Each knob's value suffix; the BPM and filter knobs have none.
    const std::pair<Child, juce::String> knobs[] { { timeFree, " ms" }, { timeBpm, "" }, { filter, "" }, { mix, " %" } };

    for (const auto& [child, suffix] : knobs)
    {
        SCOPED_TRACE ((int) child);
        auto& knob = slider (child);
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::TextBoxAbove);
        EXPECT_TRUE (knob.isTextBoxEditable());
        EXPECT_EQ (knob.getTextBoxWidth(), 80);
        EXPECT_EQ (knob.getTextBoxHeight(), 20);
        EXPECT_EQ (knob.getTextValueSuffix(), suffix);
        // The outline colour is white with zero alpha, so no box outline is drawn.
        EXPECT_EQ (knob.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00ffffffu);

        // The value box sits centred on the top edge of the knob's rectangle.
        auto* box = dynamic_cast<juce::Label*> (knob.getChildComponent (0));
        ASSERT_NE (box, nullptr);
        // The box is centred horizontally: x = (170 - 80) / 2 = 45 on a time knob, and 0 on an
        // 80-wide knob.
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> ((knob.getWidth() - 80) / 2, 0, 80, 20));
    }
}

TEST_F (EditorLayout, SliderColoursLiveInTheSharedDefaultLookAndFeel)
{
    auto& shared = juce::LookAndFeel::getDefaultLookAndFeel();
    // The colours are checked on the default LookAndFeel itself, because the editor uses that
    // shared instance.
    EXPECT_EQ (&editor->getLookAndFeel(), &shared);
    EXPECT_EQ (shared.findColour (juce::Slider::thumbColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (shared.findColour (juce::Slider::rotarySliderOutlineColourId).getARGB(), 0x00ffffffu);
    EXPECT_EQ (shared.findColour (juce::Slider::rotarySliderFillColourId).getARGB(), 0x00ffffffu);
}

TEST_F (EditorLayout, SwitchIsAClickToggleWithAHandCursor)
{
    auto& button = syncSwitch();
    EXPECT_TRUE (button.getClickingTogglesState());
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // All three button states use the full 1080 × 512 picture.
    EXPECT_EQ (button.getNormalImage().getBounds(), juce::Rectangle<int> (0, 0, 1080, 512));
    EXPECT_EQ (button.getOverImage().getBounds(), juce::Rectangle<int> (0, 0, 1080, 512));
    EXPECT_EQ (button.getDownImage().getBounds(), juce::Rectangle<int> (0, 0, 1080, 512));
}

TEST_F (EditorLayout, KnobsShowTheParameterTextsWithTheirSuffixes)
{
    // These texts come from the parameters' defaults, formatted through each slider.
    EXPECT_EQ (slider (timeFree).getTextFromValue (slider (timeFree).getValue()), "200.00 ms");
    EXPECT_EQ (slider (timeBpm).getTextFromValue (slider (timeBpm).getValue()), "1/4");
    EXPECT_EQ (slider (filter).getTextFromValue (slider (filter).getValue()), "OFF");
    EXPECT_EQ (slider (mix).getTextFromValue (slider (mix).getValue()), "100.00 %");
}

TEST_F (EditorLayout, ReopeningGivesTheSameWindow)
{
    // The snapshot is taken before closing; the processor must then report no active editor until
    // open() runs again.
    const auto first = snapshot();
    close();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    open();

    const auto second = snapshot();
    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;

    // Any pixel that differs between the two snapshots counts as a difference in the reopened
    // window.
    EXPECT_EQ (differing, 0);
}
} // namespace
