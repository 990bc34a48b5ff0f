#pragma once
// What a shown wx window looks like on the X screen, read straight from the
// X server (wx's screen DC on GTK 3 may hand back an older picture).

#include <wx/image.h>
#include <wx/window.h>

// The window's pixels after its pending paints; an empty image without an
// X server.
wxImage screenPixels(wxWindow& window);

// The size the X server gives the top-level window under the window's
// centre (wx's own size may lag behind it); wxDefaultSize without an X
// server or such a window.
wxSize screenWindowSize(wxWindow& window);
