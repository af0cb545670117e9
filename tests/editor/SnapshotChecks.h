#pragma once

#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>

/** Landmarks a rendering of the editor must show, checked pixel by pixel. */
namespace SnapshotChecks
{
    inline bool isWhite (juce::Colour c)
    {
        return c.getRed() >= 240 && c.getGreen() >= 240 && c.getBlue() >= 240;
    }

    inline bool isNear (juce::Colour c, juce::Colour expected, int tolerance)
    {
        return std::abs (c.getRed() - expected.getRed()) <= tolerance
            && std::abs (c.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (c.getBlue() - expected.getBlue()) <= tolerance;
    }

    const juce::Colour discColour { 0xff13b3ae };

    /** Where a knob turns: its centre and the radius of the circle its thumb dot runs along, in
        editor units, for the default rotary drawing with the value box above. */
    struct Knob
    {
        const char* name;
        juce::Point<float> centre;
        float thumbPathRadius;
    };

    const Knob timeKnob   { "time",   { 545.0f, 221.0f }, 61.0f };
    const Knob filterKnob { "filter", { 413.0f, 271.0f }, 16.0f };
    const Knob mixKnob    { "mix",    { 677.0f, 271.0f }, 16.0f };

    inline juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
    {
        return centre + juce::Point<float> (radius * std::sin (angle), -radius * std::cos (angle));
    }

    inline juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p)
    {
        return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
    }

    /** Checks that the knob shows a white dot at the slider's value, lying wholly inside the
        disc, and no arc anywhere else along its track. Returns a description of the first fault. */
    inline juce::String checkKnob (const juce::Image& image, const Knob& knob, juce::Slider& slider)
    {
        const auto rotary = slider.getRotaryParameters();
        const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
        const auto angle = rotary.startAngleRadians + proportion * (rotary.endAngleRadians - rotary.startAngleRadians);

        if (! isWhite (pixelAt (image, onCircle (knob.centre, knob.thumbPathRadius, angle))))
            return juce::String (knob.name) + ": no white thumb dot at the value";

        // The dot is 16 across: just beyond its outer edge the disc must still show.
        if (! isNear (pixelAt (image, onCircle (knob.centre, knob.thumbPathRadius + 10.0f, angle)), discColour, 8))
            return juce::String (knob.name) + ": the thumb dot reaches beyond its disc";

        if (! isNear (pixelAt (image, knob.centre), discColour, 8))
            return juce::String (knob.name) + ": the disc does not show at the knob's centre";

        // Far along the track from the dot, neither the background arc nor the value arc shows.
        for (const auto end : { rotary.startAngleRadians + 0.1f, rotary.endAngleRadians - 0.1f })
            if (std::abs (end - angle) > 0.6f
                && ! isNear (pixelAt (image, onCircle (knob.centre, knob.thumbPathRadius, end)), discColour, 8))
                return juce::String (knob.name) + ": an arc is drawn along the track";

        return {};
    }

    /** Which switch picture shows: the knob of the on picture sits at the right end on green,
        that of the off picture at the left end on grey. Returns "on", "off" or "neither". */
    inline juce::String switchPicture (const juce::Image& image, juce::Point<int> switchTopLeft)
    {
        // The 1080 x 512 picture is drawn 35 x 17, 9 below the switch's top edge.
        const auto left  = image.getPixelAt (switchTopLeft.x + 8,  switchTopLeft.y + 17);
        const auto right = image.getPixelAt (switchTopLeft.x + 26, switchTopLeft.y + 17);

        if (isWhite (right) && isNear (left, juce::Colour (0xff00d54f), 12))
            return "on";

        if (isWhite (left) && isNear (right, juce::Colour (0xff808080), 12))
            return "off";

        return "neither";
    }

    inline juce::Image background()
    {
        return juce::ImageCache::getFromMemory (BinaryData::Vantrel_Reverse_Effect_Skin_png,
                                                BinaryData::Vantrel_Reverse_Effect_Skin_pngSize);
    }

    /** Counts the editor pixels outside the given areas that do not show the background picture
        at half scale (the mean of the 2 x 2 picture pixels under each), or let what lies behind show. */
    inline int countBackgroundMismatches (const juce::Image& editorImage, const juce::Array<juce::Rectangle<int>>& controls)
    {
        const auto picture = background();
        int mismatches = 0;

        for (int y = 0; y < editorImage.getHeight(); ++y)
            for (int x = 0; x < editorImage.getWidth(); ++x)
            {
                bool covered = false;
                for (const auto& area : controls)
                    covered = covered || area.contains (x, y);

                const auto shown = editorImage.getPixelAt (x, y);
                // JUCE 7.0.5's resampler lets the last column through at alpha 253: opaque to the eye.
                if (shown.getAlpha() < 250)
                {
                    ++mismatches;
                    continue;
                }

                if (covered)
                    continue;

                int r = 0, g = 0, b = 0;
                for (const auto& [dx, dy] : { std::pair { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } })
                {
                    const auto c = picture.getPixelAt (2 * x + dx, 2 * y + dy);
                    r += c.getRed();
                    g += c.getGreen();
                    b += c.getBlue();
                }

                if (! isNear (shown, juce::Colour ((juce::uint8) (r / 4), (juce::uint8) (g / 4), (juce::uint8) (b / 4)), 6))
                    ++mismatches;
            }

        return mismatches;
    }
}
