#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where the editor's controls land on the background, in background pixels (twice the editor's
    units): the art must put its discs, captions and switch strip exactly here. */
namespace ArtworkLayout
{
    constexpr int width  = 1600;
    constexpr int height = 800;

    /** The y of the distant waterline, where the sky meets the sea. */
    constexpr float horizonY = 560.0f;

    const juce::Colour discColour { 0xff13b3ae };

    struct Disc
    {
        juce::Point<float> centre;
        float diameter;
    };

    // Pixel centres: (1089.5, 444.5) is the middle of pixel 1089 and pixel 1090.
    const Disc timeDisc   { { 1090.0f, 445.0f }, 305.0f };
    const Disc filterDisc { {  826.5f, 542.5f }, 117.0f };
    const Disc mixDisc    { { 1353.5f, 542.5f }, 117.0f };

    constexpr float captionCapHeight = 26.0f;
    constexpr float captionTop       = 614.0f;
    constexpr float syncCaptionTop   = 703.0f;
    constexpr float syncCaptionLeft  = 1073.0f;

    /** The strip the switch picture covers: nothing but scenery may be drawn here. */
    const juce::Rectangle<int> switchStrip { 990, 702, 70, 34 };

    const juce::Rectangle<float> wordMarkBox { 33.0f, 36.0f, 289.0f, 29.0f };
    const juce::Rectangle<float> titleBox    { 775.0f, 59.0f, 640.0f, 79.0f };
    const juce::Rectangle<float> subtitleBox { 883.0f, 170.0f, 416.0f, 39.0f };

    constexpr int switchWidth  = 1080;
    constexpr int switchHeight = 512;
}
