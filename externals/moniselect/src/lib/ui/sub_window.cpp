#include "sub_window.h"

SubWindow::SubWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : SubWindowBase(parent, id, pos, size, style)
{
    m_sideFrame->Hide();
}

void SubWindow::HideHelp()
{
    m_sideFrame->Hide();
}
