#include "Iceberg.h"
#include "ArtworkLayout.h"
#include "Noise.h"

#include <cmath>
#include <vector>

namespace
{
struct Vertex
{
    float x, y, z;   // z: how far the ice bulges towards the viewer
};

// The ridge, left to right; the ice runs off the left edge of the picture.
const std::vector<juce::Point<float>> ridge {
    { -12.0f, 380.0f }, { 34.0f, 334.0f }, { 80.0f, 282.0f }, { 128.0f, 258.0f }, { 176.0f, 196.0f },
    { 216.0f, 214.0f }, { 262.0f, 160.0f }, { 308.0f, 118.0f }, { 348.0f, 164.0f }, { 388.0f, 148.0f },
    { 436.0f, 226.0f }, { 482.0f, 262.0f }, { 528.0f, 330.0f }, { 572.0f, 380.0f }, { 616.0f, 446.0f },
    { 654.0f, 506.0f }, { 690.0f, ArtworkLayout::horizonY }
};

juce::Colour shade (float light, float heightFraction)
{
    // Shadowed faces are deep blue, lit ones near white, and those facing the sun turn warm.
    const juce::Colour shadow (0xff0c1f3d), mid (0xff46769f), lit (0xffd2e3f1), warm (0xffffd9bd);
    const auto t = std::pow (juce::jlimit (0.0f, 1.0f, light), 1.8f);
    auto colour = t < 0.5f ? shadow.interpolatedWith (mid, t / 0.5f)
                : t < 0.82f ? mid.interpolatedWith (lit, (t - 0.5f) / 0.32f)
                            : lit.interpolatedWith (warm, (t - 0.82f) / 0.18f);

    // Ice darkens towards the water, where less sky reaches it.
    return colour.darker (0.45f * heightFraction * heightFraction);
}

float lightOn (const Vertex& a, const Vertex& b, const Vertex& c)
{
    // Screen y points down; flip it so that the normal's y points up.
    const float p[] { b.x - a.x, a.y - b.y, b.z - a.z };
    const float q[] { c.x - a.x, a.y - c.y, c.z - a.z };
    float n[] { p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0] };
    const auto length = std::sqrt (n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const auto facing = n[2] < 0.0f ? -1.0f / length : 1.0f / length;

    // Towards the low sun: right, a little up, and towards the viewer.
    const float sun[] { 0.82f, 0.28f, 0.5f };
    const auto sunLength = std::sqrt (sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
    const auto cosine = (n[0] * sun[0] + n[1] * sun[1] + n[2] * sun[2]) * facing / sunLength;
    return 0.5f + 0.5f * cosine;
}

void fillFacet (juce::Graphics& g, const Vertex& a, const Vertex& b, const Vertex& c, float top, float jitter)
{
    const juce::Point<float> centre ((a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f);

    // Each facet grows by a fraction of a pixel so that neighbours overlap and leave no seam.
    auto grow = [centre] (const Vertex& v)
    {
        const juce::Point<float> p (v.x, v.y);
        const auto away = p - centre;
        const auto length = std::hypot (away.x, away.y);
        return length > 0.0f ? p + away * (0.8f / length) : p;
    };

    juce::Path facet;
    facet.addTriangle (grow (a), grow (b), grow (c));

    const auto heightFraction = (centre.y - top) / (ArtworkLayout::horizonY - top);
    const auto colour = shade (lightOn (a, b, c) + jitter, heightFraction);
    const auto bounds = facet.getBounds();
    g.setGradientFill (juce::ColourGradient (colour.brighter (0.08f), bounds.getX(), bounds.getY(),
                                             colour.darker (0.08f), bounds.getRight(), bounds.getBottom(), false));
    g.fillPath (facet);
}
} // namespace

namespace Iceberg
{
juce::Path paint (juce::Image& image)
{
    const auto waterline = ArtworkLayout::horizonY;
    auto top = waterline;
    for (auto p : ridge)
        top = juce::jmin (top, p.y);

    juce::Path outline;
    outline.startNewSubPath (ridge.front().x, waterline);
    for (auto p : ridge)
        outline.lineTo (p);
    outline.closeSubPath();

    // Three rows of vertices: the ridge, an inner row where the ice bulges out, and the waterline.
    std::vector<Vertex> upper, inner, lower;
    for (size_t i = 0; i < ridge.size(); ++i)
        upper.push_back ({ ridge[i].x, ridge[i].y, 8.0f * Noise::hash ((int) i, 1, 3u) });

    for (size_t i = 0; i + 1 < ridge.size(); ++i)
    {
        const auto x = (ridge[i].x + ridge[i + 1].x) * 0.5f + (Noise::hash ((int) i, 2, 3u) - 0.5f) * 30.0f;
        const auto ridgeY = (ridge[i].y + ridge[i + 1].y) * 0.5f;
        const auto y = ridgeY + (waterline - ridgeY) * (0.38f + 0.22f * Noise::hash ((int) i, 3, 3u));
        inner.push_back ({ x, juce::jmin (y, waterline - 6.0f), 70.0f + 60.0f * Noise::hash ((int) i, 4, 3u) });
        lower.push_back ({ x + (Noise::hash ((int) i, 5, 3u) - 0.5f) * 40.0f, waterline, 45.0f });
    }

    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff3e6a94));
    g.fillPath (outline);

    auto jitter = [] (int i, int k) { return (Noise::hash (i, k, 9u) - 0.5f) * 0.08f; };
    const Vertex leftFoot { ridge.front().x, waterline, 30.0f };

    fillFacet (g, upper.front(), inner.front(), leftFoot, top, jitter (0, 0));
    fillFacet (g, inner.front(), lower.front(), leftFoot, top, jitter (0, 1));

    for (size_t i = 0; i < inner.size(); ++i)
    {
        const auto k = (int) i;
        fillFacet (g, upper[i], upper[i + 1], inner[i], top, jitter (k, 2));

        if (i + 1 < inner.size())
        {
            fillFacet (g, upper[i + 1], inner[i], inner[i + 1], top, jitter (k, 3));
            fillFacet (g, inner[i], inner[i + 1], lower[i], top, jitter (k, 4));
            fillFacet (g, inner[i + 1], lower[i], lower[i + 1], top, jitter (k, 5));
        }
    }

    fillFacet (g, upper.back(), inner.back(), lower.back(), top, jitter (99, 6));

    // Snow and ice texture, then a warm wash on the side that faces the sun.
    juce::Image grain (juce::Image::ARGB, image.getWidth(), (int) waterline, true);
    {
        juce::Image::BitmapData pixels (grain, juce::Image::BitmapData::writeOnly);
        for (int y = (int) top; y < (int) waterline; ++y)
            for (int x = 0; x < grain.getWidth() / 2; ++x)
            {
                const auto n = Noise::fbm ((float) x / 9.0f, (float) y / 26.0f, 17u, 3);
                pixels.setPixelColour (x, y, (n > 0.5f ? juce::Colours::white : juce::Colour (0xff0b1a33))
                                                 .withAlpha (std::abs (n - 0.5f) * 0.16f));
            }
    }

    g.saveState();
    g.reduceClipRegion (outline);
    g.drawImageAt (grain, 0, 0);
    g.restoreState();

    g.saveState();
    g.reduceClipRegion (outline);
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 200.0f, 0.0f,
                                             juce::Colour (0xffff9a5a).withAlpha (0.22f), 800.0f, 0.0f, false));
    g.fillRect (image.getBounds());
    g.restoreState();

    // Where the sea washes the ice it turns a wet, glassy teal.
    g.saveState();
    g.reduceClipRegion (outline);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x001d5a6e), 0.0f, waterline - 46.0f,
                                             juce::Colour (0xcc1d5a6e), 0.0f, waterline, false));
    g.fillRect (juce::Rectangle<float> (0.0f, waterline - 46.0f, 800.0f, 46.0f));
    g.restoreState();

    // Rim light along the ridge segments that face the sun.
    for (size_t i = 0; i + 1 < ridge.size(); ++i)
    {
        if (ridge[i + 1].y <= ridge[i].y)
            continue;

        g.setColour (juce::Colour (0xfffff0dc).withAlpha (0.75f));
        g.drawLine ({ ridge[i], ridge[i + 1] }, 2.2f);
    }

    return outline;
}
}
