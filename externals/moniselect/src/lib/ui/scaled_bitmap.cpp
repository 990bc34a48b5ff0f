/*
 * Paints its bitmap stretched over the panel by scaling the paint DC's user coordinates rather
 * than resizing the bitmap. Each size change invalidates the whole panel, so the stretch is
 * redrawn at the new size.
 */
#include "scaled_bitmap.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(ScaledBitmap, wxPanel)
    EVT_PAINT(ScaledBitmap::OnPaint)
    EVT_SIZE(ScaledBitmap::OnSize)
wxEND_EVENT_TABLE()

ScaledBitmap::ScaledBitmap(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
    , m_bitmap(bitmap)
{
}

wxRealPoint ScaledBitmap::UserScale() const
{
    const wxSize window = GetSize();
    // For example, a 200 x 100 window over a 50 x 50 bitmap gives a scale of (4, 2).
    return wxRealPoint(double(window.x) / m_bitmap.GetWidth(), double(window.y) / m_bitmap.GetHeight());
}

void ScaledBitmap::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!m_bitmap.IsOk())
        return;
    const wxRealPoint scale = UserScale();
    dc.SetUserScale(scale.x, scale.y);
    dc.DrawBitmap(m_bitmap, 0, 0, false);
}

void ScaledBitmap::OnSize(wxSizeEvent& event)
{
    Refresh(true);
    event.Skip();
}
