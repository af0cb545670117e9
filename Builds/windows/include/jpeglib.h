/* JUCE includes <jpeglib.h> inside its own namespace after <windows.h>, whose rpcndr.h already
   defines the global boolean, so the library's jconfig.h skips its typedef and JUCE finds no
   boolean in that namespace. Give it one, the same unsigned char the library was built with. */
typedef unsigned char boolean;
#include_next <jpeglib.h>
