#pragma once
// A real mouse press, as a user makes it, on a shown window.

#include "support/wx_test_application.h"

#include <wx/uiaction.h>

#include <cstdlib>

// Moves the mouse to a point of the window (its middle by default) and
// clicks there.
inline void SimulatedPress(wxWindow* window, wxPoint at = wxDefaultPosition)
{
    wxUIActionSimulator mouse;
    const wxSize size = window->GetSize();
    wxPoint point =
        window->GetScreenRect().GetPosition() + (at == wxDefaultPosition ? wxPoint(size.x / 2, size.y / 2) : at);
    // A second press close to the last one would be taken for a double
    // click, which the forms do not answer.
    static wxPoint last(-100, -100);
    if (std::abs(point.x - last.x) < 12 && std::abs(point.y - last.y) < 12)
        point.x += size.x / 2 > 24 ? 12 : -12;
    last = point;
    mouse.MouseMove(point);
    processWxEventsUntil([&] { return wxGetMousePosition() == point; });
    mouse.MouseClick();
    wxTheApp->Yield(true);
}
