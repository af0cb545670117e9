/*
 * Draws the background's lettering and the maker's emblem as filled outlines, built from typefaces
 * loaded from font files rather than from installed fonts. Each text goes through the same steps:
 * it is laid out at a nominal size, scaled so its ink reaches a target height with its top-left at
 * the origin, moved into place from ArtworkLayout's boxes, and then drawn. Drawing always puts a
 * blurred dark shadow down first and the white fill over it. paint returns false before it touches
 * the image if any of the three typefaces fails to load.
 */
#include "Lettering.h"
#include "ArtworkLayout.h"

#include <vector>

namespace
{
// Returns nullptr when the file cannot be read, so paint can tell a missing font before it draws
// anything.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

/** The text's outline at a nominal size; tracking is extra space between letters, in ems. */
juce::Path outlineOf (const juce::Typeface::Ptr& typeface, const juce::String& text, float tracking)
{
    // The height of 100 is only a working size, because withInkHeight rescales the outline
    // afterwards.
    juce::Font font (typeface);
    font.setHeight (100.0f);
    // JUCE takes the kerning factor as a share of the font height, so a tracking of 0.04 adds
    // about 4 units between letters at this height, and the scaling that follows carries that
    // spacing along.
    font.setExtraKerningFactor (tracking);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Path path;
    glyphs.createPath (path);
    return path;
}

/** Scales an outline so its ink is inkHeight tall, with the ink's top-left corner at the origin. */
juce::Path withInkHeight (juce::Path path, float inkHeight)
{
    // getBounds is the ink box, not the advance box, so the scale depends on the glyphs actually
    // drawn: ink 70 tall with inkHeight 26 gives a scale of 26 / 70, about 0.371.
    const auto ink = path.getBounds();
    path.applyTransform (juce::AffineTransform::translation (-ink.getX(), -ink.getY())
                             .scaled (inkHeight / ink.getHeight()));
    return path;
}

// Translates by the given amounts without measuring anything, so it lands the ink's top-left at
// (left, top) only for paths that withInkHeight has already put at the origin.
juce::Path movedTo (juce::Path path, float left, float top)
{
    path.applyTransform (juce::AffineTransform::translation (left, top));
    return path;
}

juce::Path centredAt (juce::Path path, float centreX, float top)
{
    // Relies on the ink's left edge sitting at 0: an ink width of 120 centred at 826 moves the
    // path to a left edge of 766.
    return movedTo (path, centreX - path.getBounds().getWidth() * 0.5f, top);
}

/** A soft dark halo under the letters keeps them legible on the bright parts of the sky. */
void drawShadow (juce::Graphics& g, const juce::Path& path, float radius, float alpha)
{
    // The margin of three radii leaves room for the blur's tail, so the halo is not cut off at the
    // mask's edge; a radius of 4 adds 12 pixels on each side.
    const auto area = path.getBounds().expanded (radius * 3.0f).getSmallestIntegerContainer();
    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics maskGraphics (mask);
        maskGraphics.setColour (juce::Colours::white);
        // The offset takes the path into mask coordinates, and the extra radius * 0.3 drops the
        // shadow slightly below the letters, for example 2.7 pixels at a radius of 9.
        maskGraphics.fillPath (path, juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY() + radius * 0.3f));
    }

    // Three box blurs in each direction come close to a gaussian of the given radius.
    const auto w = area.getWidth(), h = area.getHeight();
    // Row-major copies of the mask's coverage: values holds the current pass and scratch holds one
    // line's new averages.
    std::vector<float> values ((size_t) (w * h)), scratch ((size_t) (w * h));
    {
        const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                values[(size_t) (y * w + x)] = pixels.getPixelColour (x, y).getFloatAlpha();
    }

    // The box half-width sets how far the blur spreads: a radius of 4 gives 2 (a window of 5), a
    // radius of 9 gives 5 (a window of 11), and it never drops below 1.
    const auto halfWidth = juce::jmax (1, (int) (radius * 0.6f));
    // Blurs every line of the grid: count samples per line, stride between samples, and lineStride
    // between line starts, so (w, 1, h, w) runs along rows and (h, w, w, 1) runs down columns.
    // Averages go into scratch first so that each one reads unblurred neighbours from the same
    // line.
    auto boxBlur = [&] (int count, int stride, int lines, int lineStride)
    {
        for (int line = 0; line < lines; ++line)
        {
            const auto first = (size_t) (line * lineStride);
            for (int i = 0; i < count; ++i)
            {
                float sum = 0.0f;
                for (int k = -halfWidth; k <= halfWidth; ++k)
                    if (i + k >= 0 && i + k < count)
                        sum += values[first + (size_t) ((i + k) * stride)];
                // Neighbours past the line's ends add nothing while the divisor stays the full
                // window, so coverage fades towards the mask's border.
                scratch[first + (size_t) (i * stride)] = sum / (float) (2 * halfWidth + 1);
            }
            for (int i = 0; i < count; ++i)
                values[first + (size_t) (i * stride)] = scratch[first + (size_t) (i * stride)];
        }
    };

    // Passes alternate rows and columns, so each pass starts from the previous pass's result in
    // both directions.
    for (int pass = 0; pass < 3; ++pass)
    {
        boxBlur (w, 1, h, w);
        boxBlur (h, w, w, 1);
    }

    juce::Image blurred (juce::Image::SingleChannel, w, h, true);
    {
        juce::Image::BitmapData pixels (blurred, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.setPixelColour (x, y, juce::Colours::white.withAlpha (values[(size_t) (y * w + x)]));
    }

    g.setColour (juce::Colour (0xff050a18).withAlpha (alpha));
    // With the last argument true, the single-channel image serves as a mask filled with the
    // current colour, so the halo's strength is alpha times the blurred coverage.
    g.drawImageAt (blurred, area.getX(), area.getY(), true);
}

void drawLetters (juce::Graphics& g, const juce::Path& path, float shadowRadius, float shadowAlpha)
{
    // The shadow goes first so that the white fill covers its centre and only the halo around the
    // letters shows.
    drawShadow (g, path, shadowRadius, shadowAlpha);
    g.setColour (juce::Colours::white);
    g.fillPath (path);
}

/** The maker's mark: a quill feather inside a ring. */
juce::Path featherEmblem (juce::Rectangle<float> box)
{
    // Every part is turned into a filled outline so that drawLetters can shadow and fill the whole
    // emblem with one path.
    juce::Path emblem;
    const auto centre = box.getCentre();
    const auto radius = box.getHeight() * 0.5f;

    juce::Path ring;
    // Insetting by 1.2, half of the 2.4 stroke width, keeps the stroked ring inside the box.
    ring.addEllipse (box.reduced (1.2f));
    juce::PathStrokeType (2.4f).createStrokedPath (emblem, ring);

    juce::Path vane;
    // Points are placed relative to the half height, so the feather scales with the box: the tip
    // is up and to the right, the base down and to the left.
    const juce::Point<float> tip (centre.x + radius * 0.52f, centre.y - radius * 0.56f);
    const juce::Point<float> base (centre.x - radius * 0.40f, centre.y + radius * 0.42f);
    vane.startNewSubPath (base);
    vane.quadraticTo (centre.x - radius * 0.42f, centre.y - radius * 0.34f, tip.x, tip.y);
    vane.quadraticTo (centre.x + radius * 0.30f, centre.y + radius * 0.26f, base.x, base.y);
    vane.closeSubPath();
    emblem.addPath (vane);

    juce::Path quill;
    quill.startNewSubPath (base);
    quill.lineTo (centre.x - radius * 0.58f, centre.y + radius * 0.62f);
    // The quill's line is stroked into an outline with rounded ends so that it fills like the
    // other parts.
    juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (quill, quill);
    emblem.addPath (quill);
    return emblem;
}
} // namespace

namespace Lettering
{
bool paint (juce::Image& image, const juce::File& fontDirectory)
{
    const auto light   = loadTypeface (fontDirectory.getChildFile ("Lato-Light.ttf"));
    const auto regular = loadTypeface (fontDirectory.getChildFile ("Lato-Regular.ttf"));
    const auto bold    = loadTypeface (fontDirectory.getChildFile ("Lato-Bold.ttf"));

    // Nothing is drawn unless all three typefaces loaded.
    if (light == nullptr || regular == nullptr || bold == nullptr)
        return false;

    juce::Graphics g (image);

    // Word mark, top left: emblem and name share the box's full height.
    const auto mark = ArtworkLayout::wordMarkBox;
    // The emblem takes a square box as wide as the mark is tall, at the mark's left edge.
    const auto emblemBox = mark.withWidth (mark.getHeight());
    g.setColour (juce::Colours::white);
    drawLetters (g, featherEmblem (emblemBox), 4.0f, 0.35f);
    // The name's ink is one pixel shorter than the mark, starts 10 pixels right of the emblem and
    // is top-aligned with it.
    drawLetters (g, movedTo (withInkHeight (outlineOf (bold, "Quillmoor", 0.04f), mark.getHeight() - 1.0f),
                             emblemBox.getRight() + 10.0f, mark.getY()),
                 4.0f, 0.35f);

    // Title and subtitle, centred over the time disc.
    const auto centreX = ArtworkLayout::timeDisc.centre.x;
    const auto title = ArtworkLayout::titleBox;
    // The title is centred over the time disc's centre x, with its ink top at the title box's top.
    drawLetters (g, centredAt (withInkHeight (outlineOf (light, "Vantrel", 0.07f), title.getHeight() - 1.0f),
                               centreX, title.getY()),
                 9.0f, 0.30f);

    const auto subtitleBox = ArtworkLayout::subtitleBox;
    const auto subtitleCap = 15.0f;
    // The subtitle is all capitals, so its ink is cap height: a top of centreY - 7.5 with 15-pixel
    // ink centres it vertically on the box's centre line.
    const auto subtitle = centredAt (withInkHeight (outlineOf (regular, "REVERSE EFFECT", 0.42f), subtitleCap),
                                     centreX, subtitleBox.getCentreY() - subtitleCap * 0.5f);
    drawLetters (g, subtitle, 5.0f, 0.30f);

    const auto ruleY = subtitleBox.getCentreY();
    const auto ink = subtitle.getBounds();
    // Two 1.5-pixel rules run along the subtitle's centre line, stopping 18 pixels short of its
    // ink. Each fades from transparent at the box edge to 0.8 white next to the text.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.0f), subtitleBox.getX(), ruleY,
                                             juce::Colours::white.withAlpha (0.8f), ink.getX() - 18.0f, ruleY, false));
    g.fillRect (juce::Rectangle<float> (subtitleBox.getX(), ruleY - 0.75f, ink.getX() - 18.0f - subtitleBox.getX(), 1.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.8f), ink.getRight() + 18.0f, ruleY,
                                             juce::Colours::white.withAlpha (0.0f), subtitleBox.getRight(), ruleY, false));
    g.fillRect (juce::Rectangle<float> (ink.getRight() + 18.0f, ruleY - 0.75f,
                                        subtitleBox.getRight() - ink.getRight() - 18.0f, 1.5f));

    // Captions: light capitals under their discs, and SYNC to the right of the switch.
    auto caption = [&] (const juce::String& text)
    {
        // Every caption shares one typeface, tracking and cap height, so all of them match in
        // size.
        return withInkHeight (outlineOf (light, text, 0.12f), ArtworkLayout::captionCapHeight);
    };

    drawLetters (g, centredAt (caption ("FILTER"), ArtworkLayout::filterDisc.centre.x, ArtworkLayout::captionTop), 4.0f, 0.35f);
    drawLetters (g, centredAt (caption ("TIME"), ArtworkLayout::timeDisc.centre.x, ArtworkLayout::captionTop), 4.0f, 0.35f);
    drawLetters (g, centredAt (caption ("MIX"), ArtworkLayout::mixDisc.centre.x, ArtworkLayout::captionTop), 4.0f, 0.35f);
    // SYNC is placed by its left edge beside the switch instead of being centred.
    drawLetters (g, movedTo (caption ("SYNC"), ArtworkLayout::syncCaptionLeft, ArtworkLayout::syncCaptionTop), 4.0f, 0.35f);

    return true;
}
}
