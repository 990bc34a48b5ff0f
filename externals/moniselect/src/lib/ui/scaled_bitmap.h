#pragma once
// A panel that paints a bitmap stretched to the panel's whole size (not kept
// in proportion).

#include <wx/bitmap.h>
#include <wx/panel.h>

class ScaledBitmap : public wxPanel {
public:
    ScaledBitmap(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0);

    // The drawing scale that stretches the bitmap to the window: window
    // size / bitmap size in each direction.
    wxRealPoint UserScale() const;

    wxBitmap m_bitmap;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};
