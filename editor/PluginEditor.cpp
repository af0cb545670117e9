#include "PluginEditor.h"

#include "BinaryData.h"

QMVantrelReverseEffectAudioProcessorEditor::QMVantrelReverseEffectAudioProcessorEditor (
    QMVantrelReverseEffectAudioProcessor& owner, juce::AudioProcessorValueTreeState& state)
    : AudioProcessorEditor (owner),
      valueTreeState (state),
      audioProcessor (owner)
{
    // Written into the shared default look-and-feel: the knobs' arcs vanish and only the white
    // thumb dot moves over the disc painted in the background.
    auto& defaultLookAndFeel = getLookAndFeel();
    defaultLookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colours::white);
    defaultLookAndFeel.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentWhite);
    defaultLookAndFeel.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentWhite);

    setSize (800, 400);
    initializeControls();
}

QMVantrelReverseEffectAudioProcessorEditor::~QMVantrelReverseEffectAudioProcessorEditor() = default;

void QMVantrelReverseEffectAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Fetched on every paint: the image cache keeps the decoded picture while it is in use.
    const auto background = juce::ImageCache::getFromMemory (BinaryData::Vantrel_Reverse_Effect_Skin_png,
                                                             BinaryData::Vantrel_Reverse_Effect_Skin_pngSize);
    g.drawImage (background, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight()),
                 juce::RectanglePlacement::stretchToFit, false);
}

void QMVantrelReverseEffectAudioProcessorEditor::resized()
{
    timeFreeSlider.setBounds (460, 126, 170, 170);
    timeBpmSlider.setBounds (460, 126, 170, 170);
    filterSlider.setBounds (373, 221, 80, 80);
    mixSlider.setBounds (637, 221, 80, 80);
    syncButton.setBounds (495, 342, 35, 35);
}
