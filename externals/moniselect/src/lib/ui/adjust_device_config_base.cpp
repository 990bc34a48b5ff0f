/*
 * Builds the device configuration page's whole widget tree in one constructor. A one-row,
 * two-column grid puts a 100-pixel side bar on the left, and its second column takes all spare
 * width. On the right is a three-row column: a 1-pixel line, the check list, which takes all spare
 * height, and the footer. The footer stacks the status text above a row of busy indicator, "Change
 * Mode" and "Cancel" buttons. Every protected field is created here in layout order, and
 * FinishPanel runs only after all children and sizers exist.
 */
#include "adjust_device_config_base.h"

#include "form_kit.h"
#include "label_button.h"

AdjustDeviceConfigBase::AdjustDeviceConfigBase(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    auto* a1 = FormFlexGrid(1, 2, 0, 0);
    a1->AddGrowableCol(1);
    a1->AddGrowableRow(0);
    SetSizer(a1);
    m_sidebar = FormPanel(this, wxSize(100, -1), "rgb(8,85,164)");
    // wxRESERVE_SPACE_EVEN_IF_HIDDEN keeps the side bar's column when the side bar is hidden, so
    // the right-hand column does not shift left.
    AddTo(a1, m_sidebar, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    auto* a2 = new wxBoxSizer(wxVERTICAL);
    m_sidebar->SetSizer(a2);
    m_sidebarTitlePanel = FormPanel(m_sidebar, wxSize(-1, 24));
    AddTo(a2, m_sidebarTitlePanel, 0, wxEXPAND | wxALL, 0);
    auto* a3 = new wxGridSizer(1, 1, 0, 0);
    m_sidebarTitlePanel->SetSizer(a3);
    m_modesLabel = FormLabel<wxStaticText>(m_sidebarTitlePanel, "Modes", FormColour("rgb(0,0,0)"), 18,
                                           wxSize(-1, -1), wxALIGN_CENTRE);
    AddTo(a3, m_modesLabel, 0, wxEXPAND | wxALL, 5);

    // Rows are line, check list, footer; AddGrowableRow(1) gives all extra height to the check
    // list.
    auto* a4 = FormFlexGrid(3, 1, 0, 0);
    a4->AddGrowableCol(0);
    a4->AddGrowableRow(1);
    AddTo(a1, a4, 0, wxEXPAND | wxALL, 0);
    m_topLine = FormPanel(this, wxSize(-1, 1), "rgb(121,121,121)");
    AddTo(a4, m_topLine, 0, wxEXPAND | wxALL, 0);
    m_checkList = FormPanel(this, wxSize(-1, -1));
    // The check list gets an empty vertical sizer and no children here.
    m_checkList->SetSizer(new wxBoxSizer(wxVERTICAL));
    AddTo(a4, m_checkList, 0, wxEXPAND | wxALL, 0);
    m_footerPanel = FormPanel(this, wxSize(-1, -1));
    AddTo(a4, m_footerPanel, 0, wxEXPAND | wxALIGN_BOTTOM | wxALL, 0);
    auto* a6 = new wxBoxSizer(wxVERTICAL);
    m_footerPanel->SetSizer(a6);
    m_statusLabel = FormLabel<wxStaticText>(m_footerPanel, "Status", FormColour("rgb(242,108,78)"), 8,
                                            wxSize(-1, -1), wxALIGN_CENTRE);
    // The status text keeps its height even when hidden, so the button row under it does not move
    // up.
    AddTo(a6, m_statusLabel, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 2);
    // Busy indicator, Change Mode, Cancel: only column 1 grows, so the expanded Change Mode button
    // takes the spare width.
    auto* a7 = FormFlexGrid(1, 3, 0, 0);
    a7->AddGrowableCol(1);
    a7->AddGrowableRow(0);
    AddTo(a6, a7, 1, wxEXPAND | wxALL, 5);
    m_busyIndicator = FormPanel<BusyIndicator>(m_footerPanel, wxSize(-1, -1));
    // The indicator is created at default size; this minimum of 70x40 is the space the footer row
    // reserves for it.
    m_busyIndicator->SetMinSize(wxSize(70, 40));
    AddTo(a7, m_busyIndicator, 0, wxALIGN_CENTER_VERTICAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    m_changeModeButton = MakeLabelButton(m_footerPanel, a7, wxSize(100, 20), "rgb(8,85,164)",
                                         wxEXPAND | wxBOTTOM | wxRIGHT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 8,
                                         "Change Mode", m_changeModeLabel);
    // Cancel is added without wxRESERVE_SPACE_EVEN_IF_HIDDEN, so hiding it gives its width back to
    // the row.
    m_cancelButton = MakeLabelButton(m_footerPanel, a7, wxSize(100, 20), "rgb(242,108,78)",
                                     wxEXPAND | wxBOTTOM | wxRIGHT, 8, "Cancel", m_cancelLabel);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "AdjustDeviceConfigBase", wxSize(950, 510));
}
