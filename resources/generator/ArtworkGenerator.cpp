// Generates the editor's three pictures: the background and the two states of the sync switch.
// Usage: VantrelArtworkGenerator <output folder> [<folder holding Lato's .ttf files>]

#include "ArtworkLayout.h"
#include "DuskScene.h"
#include "Lettering.h"

#include <iostream>

namespace
{
// Layers the picture in order: the scenery, then the lettering, then the discs on top; lettered
// receives what Lettering::paint returns, and main treats false as missing fonts.
juce::Image paintBackground (const juce::File& fontDirectory, bool& lettered)
{
    auto image = DuskScene::paint (ArtworkLayout::width, ArtworkLayout::height);
    lettered = Lettering::paint (image, fontDirectory);

    // The discs go on last: flat colour, no outline, no shadow, just an anti-aliased edge.
    juce::Graphics g (image);
    g.setColour (ArtworkLayout::discColour);
    for (const auto& disc : { ArtworkLayout::timeDisc, ArtworkLayout::filterDisc, ArtworkLayout::mixDisc })
        g.fillEllipse (juce::Rectangle<float> (disc.diameter, disc.diameter).withCentre (disc.centre));

    return image;
}

/** A pill with a white knob at one end, on a transparent surround. */
juce::Image paintSwitch (juce::Colour pillColour, bool knobOnRight)
{
    // Cleared to transparent, so everything outside the pill and knob stays see-through.
    juce::Image image (juce::Image::ARGB, ArtworkLayout::switchWidth, ArtworkLayout::switchHeight, true);
    juce::Graphics g (image);

    // 1066 wide from x 7 leaves 7 pixels either side of the 1080-wide picture; a radius of half
    // the 512 height rounds the ends fully.
    const juce::Rectangle<float> pill (7.0f, 0.0f, 1066.0f, 512.0f);
    g.setColour (pillColour);
    g.fillRoundedRectangle (pill, pill.getHeight() * 0.5f);

    // The knob sits 40 pixels from the top and bottom (40 + 432 + 40 = 512) and 44 from the pill's
    // end; on the right its x is 1073 - 44 - 432 = 597.
    const auto knob = juce::Rectangle<float> (432.0f, 432.0f)
                          .withY (40.0f)
                          .withX (knobOnRight ? pill.getRight() - 44.0f - 432.0f : pill.getX() + 44.0f);
    g.setColour (juce::Colours::white);
    g.fillEllipse (knob);

    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream appends to an existing file, so the old picture is removed first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder> [<Lato font folder>]\n";
        return 2;
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // Relative paths resolve against the working directory.
    const juce::File fonts (argc > 2 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])
                                     : juce::File ("/usr/share/fonts/truetype/lato"));
    output.createDirectory();

    bool lettered = false;
    const auto background = paintBackground (fonts, lettered);
    if (! lettered)
    {
        std::cerr << "Lato fonts not found in " << fonts.getFullPathName() << " (install fonts-lato)\n";
        return 1;
    }

    // && stops at the first failed write; pictures already written stay on disk.
    const auto ok = writePng (background, output.getChildFile ("Vantrel Reverse Effect Skin.png"))
                 && writePng (paintSwitch (juce::Colour (0xff808080), false), output.getChildFile ("Toggle Button Off.png"))
                 && writePng (paintSwitch (juce::Colour (0xff00d54f), true), output.getChildFile ("Toggle Button On.png"));

    if (! ok)
    {
        std::cerr << "could not write the pictures to " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
