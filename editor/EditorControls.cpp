#include "PluginEditor.h"

#include "BinaryData.h"

void QMVantrelReverseEffectAudioProcessorEditor::initializeControls()
{
    const auto onImage = juce::ImageCache::getFromMemory (BinaryData::Toggle_Button_On_png,
                                                          BinaryData::Toggle_Button_On_pngSize);
    const auto offImage = juce::ImageCache::getFromMemory (BinaryData::Toggle_Button_Off_png,
                                                           BinaryData::Toggle_Button_Off_pngSize);

    auto setUpKnob = [this] (juce::Slider& slider, const juce::String& suffix, const juce::String& parameterId,
                             std::unique_ptr<SliderAttachment>& attachment)
    {
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, slider.getTextBoxWidth(), slider.getTextBoxHeight());
        slider.setTextValueSuffix (suffix);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentWhite);
        addAndMakeVisible (slider);
        attachment = std::make_unique<SliderAttachment> (valueTreeState, parameterId, slider);
    };

    setUpKnob (timeFreeSlider, " ms", ParameterIds::timeFree, timeFreeAttachment);
    setUpKnob (timeBpmSlider, {}, ParameterIds::timeBpm, timeBpmAttachment);

    const auto synced = valueTreeState.getRawParameterValue (ParameterIds::sync)->load() > 0.5f;
    timeFreeSlider.setVisible (! synced);
    timeBpmSlider.setVisible (synced);

    const auto noOverlay = juce::Colour();
    syncButton.setImages (true, true, true,
                          offImage, 1.0f, noOverlay,
                          offImage, 1.0f, noOverlay,
                          onImage, 1.0f, noOverlay,
                          0.0f);
    syncButton.setClickingTogglesState (true);
    syncButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (syncButton);

    syncAttachment = std::make_unique<ButtonAttachment> (valueTreeState, ParameterIds::sync, syncButton);

    // Decided from the switch itself rather than from the parameter tree's raw value: when "sync"
    // changes on the message thread by anything but a click (a restored state, automation), the
    // attachment flips the switch before the tree's raw value is updated, so the raw value would
    // still hold the old setting here. The switch's toggle state always holds the new one.
    const auto updateTimeSliderVisibility = [this]
    {
        const auto switchedOn = syncButton.getToggleState();
        timeFreeSlider.setVisible (! switchedOn);
        timeBpmSlider.setVisible (switchedOn);
    };
    syncButton.onStateChange = updateTimeSliderVisibility;

    setUpKnob (filterSlider, {}, ParameterIds::filter, filterAttachment);
    setUpKnob (mixSlider, " %", ParameterIds::mix, mixAttachment);

    resized();
}
