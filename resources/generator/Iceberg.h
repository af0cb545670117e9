#pragma once

#include <juce_graphics/juce_graphics.h>

/** The iceberg on the left of the background: a faceted mass of ice lit from the low sun on the
    right, standing on the horizon line. */
namespace Iceberg
{
    /** Paints the iceberg above the waterline and returns its outline. */
    juce::Path paint (juce::Image& image);
}
