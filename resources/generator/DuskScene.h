#pragma once

#include <juce_graphics/juce_graphics.h>

/** Paints the background's scenery: a dusk sky over the sea, an iceberg on the left, and the
    water's reflection of both. Everything is procedural and seeded, so runs are identical. */
namespace DuskScene
{
    /** Returns an opaque ARGB picture of the given size filled with the scene. */
    juce::Image paint (int width, int height);
}
