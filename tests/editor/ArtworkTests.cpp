/*
 * Tests the embedded artwork by decoding its PNGs and checking pixels. The checks cover the
 * background's size and opacity, flat discs at the expected centres and diameters, caption ink
 * positions, the absence of white ink in the control areas, and the switch pictures' transparent
 * surround, white knob and pill colour. whiteInk measures lettering as the bounding box of fully
 * white pixels inside a search area.
 */
#include "SnapshotChecks.h"

#include <gtest/gtest.h>

namespace
{
using SnapshotChecks::isNear;
using SnapshotChecks::isWhite;

juce::Image decode (const char* data, int size)
{
    // If the data does not decode, this returns an invalid image, and the bounds assertions then
    // fail.
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

/** The bounds of the white pixels inside an area of the picture. */
juce::Rectangle<int> whiteInk (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts out empty; the first white pixel sets a 1-by-1 box and each later one widens it, so
    // an empty result means there was no white pixel in the area.
    juce::Rectangle<int> ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isWhite (image.getPixelAt (x, y)))
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}

TEST (Artwork, BackgroundIsAnOpaque1600By800Picture)
{
    const auto image = decode (BinaryData::Vantrel_Reverse_Effect_Skin_png, BinaryData::Vantrel_Reverse_Effect_Skin_pngSize);
    // ASSERT stops the test before the pixel loop can read past a wrongly sized picture.
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1600, 800));

    int transparent = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1600; ++x)
            transparent += image.getPixelAt (x, y).getAlpha() != 255 ? 1 : 0;
    EXPECT_EQ (transparent, 0);
}

TEST (Artwork, DiscsAreFlatAtTheirCentresAndDiameters)
{
    const auto image = decode (BinaryData::Vantrel_Reverse_Effect_Skin_png, BinaryData::Vantrel_Reverse_Effect_Skin_pngSize);
    struct Disc { const char* name; juce::Point<float> centre; float diameter; };

    // Centres in pixel indices: (1089.5, 444.5) lies between four pixels.
    for (const auto& disc : { Disc { "time", { 1089.5f, 444.5f }, 305.0f },
                              Disc { "filter", { 826.0f, 542.0f }, 117.0f },
                              Disc { "mix", { 1353.0f, 542.0f }, 117.0f } })
    {
        SCOPED_TRACE (disc.name);
        // The centres are pixel indices; adding 0.5 moves to continuous coordinates, where pixel i
        // covers i to i + 1, so 1089.5 becomes 1090.0.
        const juce::Point<float> pixelCentre (disc.centre.x + 0.5f, disc.centre.y + 0.5f);
        const auto radius = disc.diameter * 0.5f;

        // Sixteen directions, 22.5 degrees apart.
        for (int step = 0; step < 16; ++step)
        {
            const auto angle = juce::MathConstants<float>::twoPi * (float) step / 16.0f;
            // For the time disc (radius 152.5), points at 0, 76.25 and 150.5 must have the disc
            // colour exactly, and a point at 155 must not.
            for (const auto& [distance, inside] : { std::pair { 0.0f, true }, { radius * 0.5f, true },
                                                   { radius - 2.0f, true }, { radius + 2.5f, false } })
            {
                const auto p = SnapshotChecks::onCircle (pixelCentre, distance, angle);
                const auto c = SnapshotChecks::pixelAt (image, p);
                // Exact equality requires the disc to be flat, with no gradient or anti-aliased
                // tone anywhere within 2 pixels of its edge.
                EXPECT_EQ (c == SnapshotChecks::discColour, inside) << "at " << p.toString() << ": " << c.toString();
            }
        }
    }
}

TEST (Artwork, CaptionsAreWhiteCapitalsAtTheirPlaces)
{
    const auto image = decode (BinaryData::Vantrel_Reverse_Effect_Skin_png, BinaryData::Vantrel_Reverse_Effect_Skin_pngSize);

    // searchArea limits whiteInk to one caption; centreX and top are where that caption's ink must
    // sit.
    struct Caption { const char* text; juce::Rectangle<int> searchArea; float centreX; int top; };
    for (const auto& caption : { Caption { "FILTER", { 730, 600, 190, 50 }, 826.5f, 614 },
                                 Caption { "TIME", { 1000, 600, 180, 50 }, 1090.0f, 614 },
                                 Caption { "MIX", { 1290, 600, 130, 50 }, 1353.5f, 614 } })
    {
        SCOPED_TRACE (caption.text);
        const auto ink = whiteInk (image, caption.searchArea);
        // The ink top must be within 1 pixel of 614, its height 26 ± 1, and its horizontal centre
        // within 2 pixels of centreX.
        EXPECT_NEAR (ink.getY(), caption.top, 1);
        EXPECT_NEAR (ink.getHeight(), 26, 1);
        EXPECT_NEAR ((float) ink.getX() + (float) ink.getWidth() * 0.5f, caption.centreX, 2.0f);
    }

    // SYNC is left-aligned, so its left edge is checked against a range instead of its centre.
    const auto sync = whiteInk (image, { 1062, 690, 140, 50 });
    // The S's round left edge only reaches full white a pixel or two in.
    EXPECT_GE (sync.getX(), 1073);
    EXPECT_LE (sync.getX(), 1076);
    EXPECT_NEAR (sync.getY(), 703, 1);
    EXPECT_NEAR (sync.getHeight(), 26, 1);
}

TEST (Artwork, SwitchStripAndControlAreasCarryNoLettering)
{
    const auto image = decode (BinaryData::Vantrel_Reverse_Effect_Skin_png, BinaryData::Vantrel_Reverse_Effect_Skin_pngSize);

    // The switch strip, and the value boxes above the discs (editor units doubled).
    for (const auto& area : { juce::Rectangle<int> (990, 702, 70, 34), juce::Rectangle<int> (1010, 252, 160, 40),
                              juce::Rectangle<int> (746, 442, 160, 40), juce::Rectangle<int> (1274, 442, 160, 40) })
    {
        // Any fully white pixel in these areas would show behind the switch or a value box.
        SCOPED_TRACE (area.toString());
        EXPECT_TRUE (whiteInk (image, area).isEmpty());
    }
}

TEST (Artwork, SwitchPicturesArePillsWithTheKnobAtTheirEnd)
{
    // knobCentreX and otherEndX swap between the two pictures: the knob sits at x 267 when off and
    // at 813 when on.
    struct Picture { const char* name; const char* data; int size; juce::Colour pill; int knobCentreX, otherEndX; };
    for (const auto& picture : { Picture { "off", BinaryData::Toggle_Button_Off_png, BinaryData::Toggle_Button_Off_pngSize,
                                           juce::Colour (0xff808080), 267, 813 },
                                 Picture { "on", BinaryData::Toggle_Button_On_png, BinaryData::Toggle_Button_On_pngSize,
                                           juce::Colour (0xff00d54f), 813, 267 } })
    {
        SCOPED_TRACE (picture.name);
        const auto image = decode (picture.data, picture.size);
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 1080, 512));

        // Transparent surround: left and right of the pill, and the corners beyond its round ends.
        for (const auto& [x, y] : { std::pair { 3, 256 }, { 1076, 256 }, { 0, 0 }, { 1079, 511 }, { 60, 10 }, { 1020, 500 } })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

        // Knob: white, 432 across, 40 in from top and bottom; the pill's colour around it.
        EXPECT_EQ (image.getPixelAt (picture.knobCentreX, 256), juce::Colours::white);
        // Rows 45 and 466 lie just inside the knob, which stops 40 pixels from the top and bottom
        // edges.
        EXPECT_EQ (image.getPixelAt (picture.knobCentreX, 45), juce::Colours::white);
        EXPECT_EQ (image.getPixelAt (picture.knobCentreX, 466), juce::Colours::white);
        // Row 35 is above the knob, so it must show the pill colour exactly (a tolerance of 0).
        EXPECT_TRUE (isNear (image.getPixelAt (picture.knobCentreX, 35), picture.pill, 0));
        EXPECT_TRUE (isNear (image.getPixelAt (picture.otherEndX, 256), picture.pill, 0));
        // A point near the top middle must have the pill colour and be fully opaque.
        EXPECT_TRUE (isNear (image.getPixelAt (540, 20), picture.pill, 0));
        EXPECT_EQ (image.getPixelAt (540, 20).getAlpha(), 255);
    }
}
} // namespace
