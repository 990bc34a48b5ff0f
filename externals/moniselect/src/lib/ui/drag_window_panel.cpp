/*
 * Moves the parent window when this panel is dragged. A left press captures the mouse and records
 * the press point in panel coordinates. Each motion then places the parent relative to the
 * pointer. The drag ends on release, on a motion without the button down, or on loss of capture.
 */
#include "drag_window_panel.h"

wxBEGIN_EVENT_TABLE(DragWindowPanel, wxPanel)
    EVT_LEFT_DOWN(DragWindowPanel::OnLeftDown)
    EVT_LEFT_UP(DragWindowPanel::OnLeftUp)
    EVT_MOTION(DragWindowPanel::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(DragWindowPanel::OnCaptureLost)
wxEND_EVENT_TABLE()

DragWindowPanel::DragWindowPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
}

void DragWindowPanel::OnLeftDown(wxMouseEvent& event)
{
    if (!HasCapture())
        CaptureMouse();
    m_pressX = event.GetX();
    m_pressY = event.GetY();
    m_dragging = true;
}

void DragWindowPanel::OnLeftUp(wxMouseEvent&)
{
    EndDrag();
}

void DragWindowPanel::OnMotion(wxMouseEvent& event)
{
    if (!m_dragging)
        return;
    // A release we never saw (a window that opened mid-drag took it) ends
    // the drag instead of leaving the dialog on the pointer.
    if (!event.LeftIsDown()) {
        EndDrag();
        return;
    }
    // Screen pointer minus the press offset: a press at (30, 10) with the pointer at (500, 300)
    // moves the parent's origin to (470, 290).
    GetParent()->Move(wxGetMousePosition() - wxPoint(m_pressX, m_pressY));
    m_moved = true;
}

void DragWindowPanel::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // wx has already taken the capture away, so only the flag is dropped and EndDrag's release is
    // skipped.
    m_dragging = false;
}

void DragWindowPanel::EndDrag()
{
    // This guard makes a second end, such as a release after the capture was lost, do nothing.
    if (!m_dragging)
        return;
    if (HasCapture())
        ReleaseMouse();
    m_dragging = false;
}
