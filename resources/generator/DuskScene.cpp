#include "DuskScene.h"
#include "ArtworkLayout.h"
#include "Iceberg.h"
#include "Noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
struct Rgb
{
    float r, g, b;

    Rgb operator+ (Rgb o) const     { return { r + o.r, g + o.g, b + o.b }; }
    Rgb operator* (float k) const   { return { r * k, g * k, b * k }; }
};

Rgb rgb (juce::uint32 hex)
{
    return { (float) ((hex >> 16) & 0xff) / 255.0f, (float) ((hex >> 8) & 0xff) / 255.0f,
             (float) (hex & 0xff) / 255.0f };
}

Rgb mix (Rgb a, Rgb b, float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    return a * (1.0f - t) + b * t;
}

/** Adds light the way a bright source does without burning a channel out: screen blending. */
Rgb screen (Rgb base, Rgb light)
{
    return { 1.0f - (1.0f - base.r) * (1.0f - light.r), 1.0f - (1.0f - base.g) * (1.0f - light.g),
             1.0f - (1.0f - base.b) * (1.0f - light.b) };
}

Rgb ofPixel (juce::Colour c) { return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue() }; }

juce::Colour toColour (Rgb c)
{
    auto channel = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v * 255.0f)); };
    return juce::Colour (channel (c.r), channel (c.g), channel (c.b));
}

float smoothstep (float edge0, float edge1, float x)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

const juce::Point<float> sunCentre { 1492.0f, ArtworkLayout::horizonY - 14.0f };

// The sky's colour at the zenith and at the horizon, across the picture from left to right:
// cold night blue over the iceberg, warm dusk over the sun.
Rgb zenithColour (float u)
{
    return mix (mix (rgb (0x070f24), rgb (0x1c1f44), smoothstep (0.0f, 0.55f, u)),
                rgb (0x3d2a55), smoothstep (0.5f, 1.0f, u));
}

Rgb horizonColour (float u)
{
    const auto cool = rgb (0x5d88b4), mauve = rgb (0xb07a9a), amber = rgb (0xf39a55);
    return mix (mix (cool, mauve, smoothstep (0.2f, 0.62f, u)), amber, smoothstep (0.55f, 0.95f, u));
}

Rgb skyAt (float x, float y, int width)
{
    const auto u = x / (float) width;
    const auto v = juce::jlimit (0.0f, 1.0f, y / ArtworkLayout::horizonY);
    auto colour = mix (zenithColour (u), horizonColour (u), std::pow (v, 1.7f));

    // The sun's glow: a tight hot core, a wide warm halo, and a haze band along the horizon.
    const auto d = sunCentre.getDistanceFrom ({ x, y });
    colour = screen (colour, rgb (0xff9a5c) * (0.40f * std::exp (-d / 240.0f)));
    colour = screen (colour, rgb (0xff8650) * (0.30f * std::exp (-std::abs (y - ArtworkLayout::horizonY) / 45.0f)
                                                      * std::exp (-std::abs (x - sunCentre.x) / 700.0f)));
    colour = screen (colour, rgb (0xffa050) * (0.9f * std::exp (-d / 110.0f)));
    colour = screen (colour, rgb (0xffd28a) * (1.0f * std::exp (-d / 34.0f)));
    colour = mix (colour, rgb (0xfffbf0), 1.0f - smoothstep (15.0f, 18.5f, d));

    // Thin streaks of cloud, lit warm from below near the sun and cold grey far from it.
    const auto band = smoothstep (120.0f, 260.0f, y) * (1.0f - smoothstep (430.0f, 540.0f, y));
    const auto n = Noise::fbm (x / 420.0f, y / 38.0f, 11u);
    const auto cloud = smoothstep (0.55f, 0.78f, n) * band * 0.55f;
    const auto cloudLight = mix (rgb (0x4a5a7d), rgb (0xf2a47c), smoothstep (0.3f, 0.95f, u));
    colour = mix (colour, cloudLight, cloud);

    // Stars in the cold upper left, fading out towards the warm side and the horizon.
    const auto starField = (1.0f - smoothstep (0.15f, 0.6f, u)) * (1.0f - smoothstep (80.0f, 330.0f, y));
    const auto star = Noise::hash ((int) x, (int) y, 7u);
    if (star > 0.9985f)
        colour = mix (colour, rgb (0xe8f0ff), starField * (star - 0.9985f) / 0.0015f);

    return colour;
}

/** Sky and sun over the whole picture; the sea is painted over the lower part afterwards. */
void paintSky (juce::Image& image)
{
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            pixels.setPixelColour (x, y, toColour (skyAt ((float) x + 0.5f, (float) y + 0.5f, image.getWidth())));
}

/** The sea: the scene above mirrored in rippled water, darkening towards the viewer, with the
    sun's glitter path and the pale mass of the iceberg's submerged part. */
void paintSea (juce::Image& image, const juce::Path& icebergOutline)
{
    const auto width = image.getWidth(), height = image.getHeight();
    const auto horizon = (int) ArtworkLayout::horizonY;

    std::vector<Rgb> above ((size_t) (width * horizon));
    {
        const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < horizon; ++y)
            for (int x = 0; x < width; ++x)
                above[(size_t) (y * width + x)] = ofPixel (source.getPixelColour (x, y));
    }

    auto sampleAbove = [&] (float x, float y)
    {
        const auto xi = juce::jlimit (0, width - 1, (int) x);
        const auto yi = juce::jlimit (0, horizon - 1, (int) y);
        return above[(size_t) (yi * width + xi)];
    };

    const auto submerged = icebergOutline.getBounds();
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = horizon; y < height; ++y)
    {
        const auto depth = (float) (y - horizon) / (float) (height - horizon);   // 0 at the horizon
        const auto rowPhase = Noise::value (0.0f, (float) y * 0.21f, 5u) * 6.28f;

        for (int x = 0; x < width; ++x)
        {
            const auto fx = (float) x + 0.5f;
            // Ripples: waves get taller and wider towards the viewer, displacing the mirror image.
            const auto ripple = std::sin (fx * 0.018f / (0.3f + depth) + rowPhase)
                              + 0.6f * (Noise::fbm (fx / (60.0f + 240.0f * depth), (float) y / (2.0f + 9.0f * depth), 23u, 3) - 0.5f);
            const auto mirrorY = ArtworkLayout::horizonY - ((float) y - ArtworkLayout::horizonY) * 1.05f - 2.0f;
            const auto reflected = sampleAbove (fx + ripple * (3.0f + 34.0f * depth), mirrorY + ripple * 5.0f * depth);

            const auto deep = mix (mix (rgb (0x0f2236), rgb (0x2a1f33), smoothstep (0.4f, 1.0f, fx / (float) width)),
                                   rgb (0x050b16), depth);
            auto colour = mix (deep, reflected * 0.86f, 0.78f - 0.48f * depth);

            // Crests catch the sky's light in thin horizontal streaks.
            const auto crest = smoothstep (0.62f, 0.82f, Noise::fbm (fx / 90.0f, (float) y / (1.2f + 4.0f * depth), 31u, 3));
            colour = colour + horizonColour (fx / (float) width) * (crest * 0.16f * (1.0f - 0.5f * depth));

            // The sun's path: glints scattered around the column below the sun, widening with distance.
            const auto spread = 40.0f + 260.0f * depth;
            const auto column = std::exp (-std::pow ((fx - sunCentre.x) / spread, 2.0f));
            const auto glint = smoothstep (0.58f, 0.78f, Noise::fbm (fx / 14.0f, (float) y / 2.5f, 41u, 3));
            colour = screen (colour, rgb (0xffb46a) * (column * (0.12f + 0.9f * glint) * (1.0f - 0.6f * depth)));

            // The iceberg's body under the water: a cold pale glow below its waterline, fading with depth.
            if (fx > submerged.getX() - 40.0f && fx < submerged.getRight() + 40.0f)
            {
                const auto under = smoothstep (submerged.getX() - 40.0f, submerged.getX() + 120.0f, fx)
                                 * (1.0f - smoothstep (submerged.getRight() - 260.0f, submerged.getRight() + 40.0f, fx));
                colour = mix (colour, rgb (0x3f9bb0), under * 0.22f * std::exp (-(float) (y - horizon) / 70.0f));
            }

            pixels.setPixelColour (x, y, toColour (colour));
        }
    }
}

/** Darkens the edges a little so the eye settles on the controls. */
void paintVignette (juce::Image& image)
{
    juce::Graphics g (image);
    const auto bounds = image.getBounds().toFloat();
    juce::ColourGradient gradient (juce::Colours::transparentBlack, bounds.getCentre(),
                                   juce::Colours::black.withAlpha (0.3f), { 0.0f, bounds.getBottom() }, true);
    gradient.addColour (0.55, juce::Colours::transparentBlack);
    g.setGradientFill (gradient);
    g.fillRect (bounds);

    juce::ColourGradient bottom (juce::Colours::transparentBlack, 0.0f, 640.0f,
                                 juce::Colours::black.withAlpha (0.25f), 0.0f, bounds.getBottom(), false);
    g.setGradientFill (bottom);
    g.fillRect (bounds.withTop (640.0f));
}
} // namespace

namespace DuskScene
{
juce::Image paint (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);

    paintSky (image);
    const auto outline = Iceberg::paint (image);
    paintSea (image, outline);
    paintVignette (image);

    return image;
}
}
