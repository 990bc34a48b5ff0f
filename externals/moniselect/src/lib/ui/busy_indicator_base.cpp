/*
 * Creates six white dot panels in a 2x3 grid, row by row as m_dot1 to m_dot6. Each dot keeps its
 * cell while hidden, and the panel uses the controls bitmap group.
 */
#include "busy_indicator_base.h"

#include "form_kit.h"

BusyIndicatorBase::BusyIndicatorBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::controls);
    auto* grid = new wxGridSizer(2, 3, 0, 0);
    SetSizer(grid);
    for (wxPanel** dot : {&m_dot1, &m_dot2, &m_dot3, &m_dot4, &m_dot5, &m_dot6}) {
        *dot = FormPanel(this, wxSize(-1, -1), "rgb(255,255,255)");
        AddTo(grid, *dot, 0, wxALL | wxEXPAND | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    }
    FinishPanel(this, "BusyIndicatorBase", wxSize(120, 80));
}
