#pragma once
// The bar by which a frameless dialog is dragged: a left press on it (or one
// handed to it, in its own coordinates) takes the mouse, and the parent
// window follows the pointer until the button goes up.

#include <wx/panel.h>

class DragWindowPanel : public wxPanel {
public:
    DragWindowPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    int m_pressX = -1;
    int m_pressY = -1;
    bool m_dragging = false;
    // The user has moved the dialog at least once.
    bool m_moved = false;

private:
    void EndDrag();

    wxDECLARE_EVENT_TABLE();
};
