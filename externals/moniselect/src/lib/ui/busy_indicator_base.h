#pragma once
// The generated busy indicator: six white dots in two rows of three, each
// keeping its cell while hidden.

#include <wx/panel.h>

class BusyIndicatorBase : public wxPanel {
public:
    BusyIndicatorBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~BusyIndicatorBase() override = default;

protected:
    wxPanel* m_dot1;
    wxPanel* m_dot2;
    wxPanel* m_dot3;
    wxPanel* m_dot4;
    wxPanel* m_dot5;
    wxPanel* m_dot6;
};
