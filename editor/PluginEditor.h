#pragma once

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The plug-in's fixed 800 x 400 window: the background picture, the time, filter and mix knobs
    with their value boxes, and the sync switch that swaps the free and tempo-synced time knobs.
    It reaches the processor only through the parameter tree.
*/
class QMVantrelReverseEffectAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    QMVantrelReverseEffectAudioProcessorEditor (QMVantrelReverseEffectAudioProcessor& owner,
                                                juce::AudioProcessorValueTreeState& state);
    ~QMVantrelReverseEffectAudioProcessorEditor() override;

    /** Draws the background picture stretched over the whole editor. */
    void paint (juce::Graphics& g) override;

    /** Places the five controls at their fixed positions over the background's discs. */
    void resized() override;

private:
    /** Styles the knobs and the switch, attaches them to their parameters and shows the time knob
        that matches "sync". */
    void initializeControls();

    /** Shows the tempo-synced time knob when synced, the free one otherwise. */
    void showTimeSliderFor (bool synced);

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void setUpKnob (juce::Slider& slider, const juce::String& suffix, const juce::String& parameterId,
                    std::unique_ptr<SliderAttachment>& attachment);

    juce::Slider timeFreeSlider;
    juce::Slider timeBpmSlider;
    juce::Slider filterSlider;
    juce::Slider mixSlider;

    std::unique_ptr<SliderAttachment> timeFreeAttachment;
    std::unique_ptr<SliderAttachment> timeBpmAttachment;
    std::unique_ptr<SliderAttachment> filterAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;

    juce::ImageButton syncButton { juce::String() };
    std::unique_ptr<ButtonAttachment> syncAttachment;

    juce::AudioProcessorValueTreeState& valueTreeState;
    [[maybe_unused]] QMVantrelReverseEffectAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QMVantrelReverseEffectAudioProcessorEditor)
};
