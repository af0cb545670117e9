#pragma once

// Kept free of JUCE's headers: Xlib's macros (None, Bool, Status...) clash with JUCE's names.

#include <cstdint>
#include <vector>

namespace XServer
{
    /** Prepares Xlib for a program that opens windows outside a JUCE application: thread support,
        and error handlers that log instead of calling exit(), which Xlib's defaults do on errors
        a window-manager-less server gives for harmless requests. Call before anything uses X. */
    void prepare();

    struct Capture
    {
        int width = 0, height = 0;
        std::vector<uint32_t> argb;   // row by row, alpha 0xff
    };

    /** Reads what the screen shows in the given rectangle of root-window coordinates. */
    Capture captureScreen (int x, int y, int width, int height);
}
