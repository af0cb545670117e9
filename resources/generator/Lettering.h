#pragma once

#include <juce_graphics/juce_graphics.h>

/** The background's lettering: the maker's word mark, the product title with its subtitle and the
    control captions, set as outlines from Lato (Debian's fonts-lato) so that every machine with
    that package draws the same pixels. */
namespace Lettering
{
    /** Draws all lettering onto the background; fonts come from fontDirectory. Returns false if a
        font file is missing. */
    bool paint (juce::Image& image, const juce::File& fontDirectory);
}
