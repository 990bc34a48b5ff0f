#pragma once
// What a shown wx window looks like on the X screen, read straight from the
// X server (wx's screen DC on GTK 3 may hand back an older picture).

#include <wx/image.h>
#include <wx/window.h>

#include <optional>

// The window's pixels after its pending paints; an empty image without an
// X server.
wxImage screenPixels(wxWindow& window);

// The window's pixels once they have settled (support/settled.h): nullopt
// while they still change, or without an X server. The pixels of `moving`,
// a part that never stands still (a busy indicator), are let change.
std::optional<wxImage> settledScreenPixels(wxWindow& window, const wxWindow* moving = nullptr);

// The size the X server gives the top-level window under the window's
// centre (wx's own size may lag behind it); wxDefaultSize without an X
// server or such a window.
wxSize screenWindowSize(wxWindow& window);
