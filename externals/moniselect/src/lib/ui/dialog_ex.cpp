#include "dialog_ex.h"

#include <wx/display.h>

#include <algorithm>

namespace {

// The work area of the screen that holds `window`; the first screen's when
// none does.
wxRect ScreenAreaOf(const wxWindow* window)
{
    const int index = wxDisplay::GetFromWindow(window);
    return wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
}

} // namespace

DialogEx::DialogEx(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                   long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
}

DialogEx::~DialogEx()
{
    // wx sends the destroy event only once wxDialog's destructor has run, when
    // this is no longer a wxTopLevelWindow; the saved geometry
    // (wxPersistentTLW) takes the window as one. So it goes out here, while it
    // still is.
    SendDestroyEvent();
}

bool DialogEx::Show(bool show)
{
    if (show && GetParent()) {
        const wxRect area = ScreenAreaOf(GetParent());
        const wxSize least = GetMinSize();
        SetMinSize(wxSize(std::min(least.x, area.width), std::min(least.y, area.height)));
        wxRect placed = GetRect();
        placed.width = std::min(placed.width, area.width);
        placed.height = std::min(placed.height, area.height);
        placed.x = std::clamp(placed.x, area.x, area.x + area.width - placed.width);
        placed.y = std::clamp(placed.y, area.y, area.y + area.height - placed.height);
        SetSize(placed);
    }
    return wxDialog::Show(show);
}
