/*
 * Gives the window tests the Xlib help they need: prepare sets up Xlib for threads and swaps the
 * default error handler for one that logs, and captureScreen reads a rectangle of the root window
 * into ARGB pixels. Each capture opens and closes its own display connection.
 */
#include "XServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace
{
// Returning 0 lets Xlib carry on, and the static counter keeps the log to the first three errors.
int logError (Display* display, XErrorEvent* event)
{
    // Without a window manager, JUCE's requests for window-manager atoms fail by the dozen: the
    // first few are enough to see what happens.
    static int reported = 0;
    if (++reported <= 3)
    {
        char text[256] {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        std::fprintf (stderr, "X error ignored: %s (request %d)\n", text, (int) event->request_code);
    }
    return 0;
}
} // namespace

namespace XServer
{
void prepare()
{
    // XInitThreads has to come before any other Xlib call, so prepare must run first.
    XInitThreads();
    XSetErrorHandler (logError);
}

Capture captureScreen (int x, int y, int width, int height)
{
    Capture capture;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return capture;

    // When the display cannot be opened or the image cannot be read, the capture comes back at 0
    // by 0 with no pixels.
    if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height,
                                 AllPlanes, ZPixmap))
    {
        capture.width = width;
        capture.height = height;
        capture.argb.reserve ((size_t) (width * height));

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                capture.argb.push_back (0xff000000u | (uint32_t) (XGetPixel (image, column, row) & 0xffffffu));

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return capture;
}
} // namespace XServer
