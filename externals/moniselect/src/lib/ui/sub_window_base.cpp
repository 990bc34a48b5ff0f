/*
 * Builds the sub-page layout in a 3x3 grid filled row by row. Margin cells surround the main frame
 * in the centre cell, and the side column sits to its right; the middle column and row grow. The
 * two 170 by 40 margins land in cells 0 and 8, the cells SubWindow shrinks when the dialog is too
 * small. Both frames come from FramedBox, and each ends in a single-cell content panel that pages
 * are added to.
 */
#include "sub_window_base.h"

#include "form_kit.h"
#include "xml_resource_ex.h"

namespace {

// An empty margin cell of the top grid.
void Margin(wxWindow* form, wxSizer* grid, wxSize sizeInDialogUnits)
{
    AddTo(grid, FormPanel(form, sizeInDialogUnits), 0, wxALL, 5);
}

// A grey outline panel holding a dark inner panel with a two-row grid whose
// second row grows.
wxPanel* FramedBox(wxPanel* outline, wxFlexGridSizer*& innerGrid)
{
    // The single cell with a 2-pixel border lets the grey outline show as a thin rim around the
    // inner panel.
    auto* outer = new wxGridSizer(1, 1, 0, 0);
    outline->SetSizer(outer);
    auto* inner = FormPanel(outline, wxSize(-1, -1), "rgb(33,33,33)");
    AddTo(outer, inner, 0, wxEXPAND | wxALL, 2);
    // Row 0 takes the header and row 1 the content, which gets all extra height.
    innerGrid = FormFlexGrid(2, 0, 0, 0);
    innerGrid->AddGrowableCol(0);
    innerGrid->AddGrowableRow(1);
    inner->SetSizer(innerGrid);
    return inner;
}

} // namespace

SubWindowBase::SubWindowBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    const wxColour white = FormColour("rgb(255,255,255)");
    auto* top = FormFlexGrid(3, 3, 0, 0);
    top->AddGrowableCol(1);
    top->AddGrowableRow(1);
    SetSizer(top);
    Margin(this, top, wxSize(170, 40));
    Margin(this, top, wxSize(-1, -1));
    Margin(this, top, wxSize(-1, -1));
    Margin(this, top, wxSize(-1, -1));

    m_mainFrame = FormPanel(this, wxSize(-1, -1), "rgb(121,121,121)");
    AddTo(top, m_mainFrame, 0, wxEXPAND, 0);
    wxFlexGridSizer* mainGrid = nullptr;
    m_mainInner = FramedBox(m_mainFrame, mainGrid);
    m_mainHeader = FormPanel(m_mainInner, wxSize(-1, 36));
    AddTo(mainGrid, m_mainHeader, 0, wxEXPAND, 0);
    // Two equal rows: the title on top, the subtitle below.
    auto* header = new wxGridSizer(2, 1, 0, 0);
    m_mainHeader->SetSizer(header);
    m_titleLabel = FormLabel<wxStaticText>(m_mainHeader, "Title", white, 18, wxSize(-1, -1), wxALIGN_CENTER);
    AddTo(header, m_titleLabel, 0, wxEXPAND | wxTOP, 6);
    m_subtitleLabel = FormLabel<wxStaticText>(m_mainHeader, "Subtitle", white, 18, wxSize(-1, -1), wxALIGN_CENTER);
    AddTo(header, m_subtitleLabel, 0, wxEXPAND, 0);
    m_contentPanel = FormPanel(m_mainInner, wxSize(-1, -1));
    AddTo(mainGrid, m_contentPanel, 0, wxEXPAND, 0);
    // One cell, so the page put into it fills the content area.
    m_contentPanel->SetSizer(new wxGridSizer(1, 1, 0, 0));

    m_sideColumn = FormPanel(this, wxSize(-1, -1));
    AddTo(top, m_sideColumn, 0, wxEXPAND | wxLEFT, 4);
    auto* column = new wxGridSizer(1, 1, 0, 0);
    m_sideColumn->SetSizer(column);
    m_sideFrame = FormPanel(m_sideColumn, wxSize(-1, -1), "rgb(121,121,121)");
    // The reserved space keeps the side column's width while the frame is hidden, so the main
    // frame does not widen when help closes; 20 pixels stay free on the right.
    AddTo(column, m_sideFrame, 0, wxEXPAND | wxRIGHT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 20);
    wxFlexGridSizer* sideGrid = nullptr;
    m_sideInner = FramedBox(m_sideFrame, sideGrid);
    m_sideHeader = FormPanel(m_sideInner, wxSize(-1, -1));
    AddTo(sideGrid, m_sideHeader, 0, wxEXPAND, 0);
    // Three columns: the balancing spacer, the growing title column and the close button.
    auto* sideHeader = FormFlexGrid(1, 3, 0, 0);
    sideHeader->AddGrowableCol(1);
    sideHeader->AddGrowableRow(0);
    m_sideHeader->SetSizer(sideHeader);
    // Balances the close button, so that the side titles stay centred.
    AddTo(sideHeader, FormPanel(m_sideHeader, wxSize(10, 10)), 0, wxALL, 2);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    AddTo(sideHeader, texts, 1, wxEXPAND | wxALL, 5);
    // A 16-pixel least height, which SubWindow reads as the one-line height of the side titles.
    m_sideTitleLabel = FormLabel<wxStaticText>(m_sideHeader, "Title", white, 18, wxSize(-1, 16), wxALIGN_CENTER);
    AddTo(texts, m_sideTitleLabel, 0, wxEXPAND, 0);
    m_sideSubtitleLabel = FormLabel(m_sideHeader, "Subtitle", white, 18, wxSize(-1, 16), 0);
    AddTo(texts, m_sideSubtitleLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 0);
    m_buttonClose = FormPanel<PanelButton>(m_sideHeader, wxSize(10, 10), "rgb(42,42,42)");
    AddTo(sideHeader, m_buttonClose, 0, wxALL, 2);
    auto* closeGrid = new wxGridSizer(1, 1, 0, 0);
    m_buttonClose->SetSizer(closeGrid);
    // The close icon is a plain bitmap from the resource lookup, not an SVG control.
    m_closeIcon = new wxStaticBitmap(m_buttonClose, wxID_ANY, g_xmlResourceEx().LoadBitmap("close"),
                                     wxDefaultPosition, wxDefaultSize, 0);
    AddTo(closeGrid, m_closeIcon, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 0);
    m_sideContentPanel = FormPanel(m_sideInner, wxSize(-1, -1));
    AddTo(sideGrid, m_sideContentPanel, 0, wxEXPAND, 0);
    m_sideContentPanel->SetSizer(new wxGridSizer(1, 1, 0, 0));

    Margin(this, top, wxSize(-1, -1));
    Margin(this, top, wxSize(-1, -1));
    Margin(this, top, wxSize(170, 40));
    // 1280 by 720 is the starting size passed to FinishPanel.
    FinishPanel(this, "SubWindowBase", wxSize(1280, 720));
}
