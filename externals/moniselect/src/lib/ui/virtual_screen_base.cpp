/*
 * Builds the NVIDIA Mosaic notice as a one-column flex grid on a dark background. From top to
 * bottom it holds a one-pixel grey separator, a wrapping explanation, a right-aligned support
 * link, a spacer, a wrapping request to disable Mosaic, and a green button panel whose own
 * one-cell grid holds its white Arial label.
 */
#include "virtual_screen_base.h"

#include "form_kit.h"

#include <wx/generic/hyperlink.h>

VirtualScreenBase::VirtualScreenBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    const wxColour white = FormColour("rgb(255,255,255)");
    auto* grid = FormFlexGrid(7, 1, 0, 0);
    grid->AddGrowableCol(0);
    // The grid has seven rows but only six children, so row 6 stays empty and takes all extra
    // height below the button.
    grid->AddGrowableRow(6);
    SetSizer(grid);
    m_separator = FormPanel(this, wxSize(-1, 1), "rgb(121,121,121)");
    AddTo(grid, m_separator, 0, wxALL | wxEXPAND, 0);
    m_mosaicText = FormLabel<StaticTextAutoWrap>(
        this,
        "We detected that you are using NVIDIA Mosaic. Using NVIDIA Mosaic requires additional features, not "
        "available in this SDK version. Please contact our support for additional details.",
        white, 10, wxSize(-1, 50));
    AddTo(grid, m_mosaicText, 0, wxALL | wxEXPAND, 5);
    m_supportLink = FormLink(this, "Contact Support...", 9, wxHL_DEFAULT_STYLE);
    AddTo(grid, m_supportLink, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    m_spacer = FormPanel(this, wxSize(-1, -1));
    AddTo(grid, m_spacer, 0, wxALL, 5);
    m_disableText = FormLabel<StaticTextAutoWrap>(
        this, "Please disable the current NVIDIA Mosaic configuration to continue.", white, 10, wxSize(-1, 20));
    AddTo(grid, m_disableText, 0, wxALL | wxEXPAND, 5);
    m_controlPanelButton = FormPanel<PanelButton>(this, wxSize(-1, -1), "rgb(104,165,0)");
    // The reserved space keeps the layout unchanged if the page hides the button.
    AddTo(grid, m_controlPanelButton, 0,
          wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    // A 1 x 1 grid lets the label fill the button panel, with a 5-pixel border.
    auto* buttonGrid = new wxGridSizer(1, 1, 0, 0);
    m_controlPanelButton->SetSizer(buttonGrid);
    m_controlPanelLabel = FormLabel<wxStaticText>(m_controlPanelButton, "NVIDIA Control Panel", white, 10);
    m_controlPanelLabel->SetFont(ArialFont());
    AddTo(buttonGrid, m_controlPanelLabel, 0, wxALL | wxEXPAND, 5);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "VirtualScreenBase", wxSize(500, 600));
}
