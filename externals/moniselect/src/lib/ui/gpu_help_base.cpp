/*
 * Lays out the graphics-card help as a seven-row, one-column grid: a one-pixel grey line, four
 * sections, a second grey line and a filler. Each section is a fixed-height panel with its own
 * two-row grid. The grid puts an auto-wrapping white explanation over a "Learn more..." link or,
 * in the default-driver section, a text button. The file-local helpers Section, Advice and
 * LearnMore build these pieces in that order for each section. Section hands back the new
 * section's grid through a reference, which the two calls after it fill.
 */
#include "gpu_help_base.h"

#include "form_kit.h"

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

namespace {

// A section panel with its two-row grid.
wxPanel* Section(wxWindow* form, wxSizer* formSizer, int height, wxFlexGridSizer*& grid)
{
    // Only the height is fixed (60 or 70 at the call sites); the width of -1 is left to the sizer,
    // and the panel expands across the column.
    auto* panel = FormPanel(form, wxSize(-1, height));
    AddTo(formSizer, panel, 0, wxEXPAND | wxALL, 0);
    // Row 0 grows, so the explanation takes any spare height and the link or button below keeps
    // its natural size.
    grid = FormFlexGrid(2, 1, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    panel->SetSizer(grid);
    return panel;
}

StaticTextAutoWrap* Advice(wxWindow* section, wxSizer* grid, const char* text, int height)
{
    auto* advice = FormLabel<StaticTextAutoWrap>(section, text, FormColour("rgb(255,255,255)"), 10,
                                                 wxSize(-1, height));
    AddTo(grid, advice, 0, wxEXPAND | wxALL, 5);
    return advice;
}

wxGenericHyperlinkCtrl* LearnMore(wxWindow* section, wxSizer* grid, bool shown)
{
    auto* link = FormLink(section, "Learn more...", 9);
    // Only the driver-configuration section passes true; the unsupported-card and other-adapter
    // links start hidden, and the page that owns the help decides what to show.
    if (!shown)
        link->Hide();
    AddTo(grid, link, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    return link;
}

} // namespace

GpuHelpBase::GpuHelpBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    // Row 6 is the filler, which takes all spare height, so the four sections stay packed under
    // the top line.
    auto* g1 = FormFlexGrid(7, 1, 0, 0);
    g1->AddGrowableCol(0);
    g1->AddGrowableRow(6);
    SetSizer(g1);
    m_topLine = FormPanel(this, wxSize(-1, 1), "rgb(121,121,121)");
    AddTo(g1, m_topLine, 0, wxEXPAND | wxALL, 0);

    // Each Section call overwrites this pointer with the new section's sizer, so the Advice and
    // LearnMore calls for a section must come before the next Section call.
    wxFlexGridSizer* grid = nullptr;
    m_driverConfigPanel = Section(this, g1, 60, grid);
    m_driverConfigText = Advice(
        m_driverConfigPanel, grid,
        "In order to use this mode, the NVIDIA driver configurtion needs to be updated.", 34);
    m_driverConfigLink = LearnMore(m_driverConfigPanel, grid, true);

    m_defaultDriverPanel = Section(this, g1, 60, grid);
    m_defaultDriverText =
        Advice(m_defaultDriverPanel, grid,
               "You are using the default driver. We highly recommend using the proprietary driver.", 34);
    // wxRESERVE_SPACE_EVEN_IF_HIDDEN keeps the button's room in the grid when it is hidden, so
    // hiding it does not move or resize the text above.
    m_installDriverButton = FormPanel<PanelButton>(m_defaultDriverPanel, wxSize(-1, -1), "rgb(42,42,42)");
    AddTo(grid, m_installDriverButton, 0,
          wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    // A 1 x 1 grid so the single label fills the button and the whole button area takes the press.
    auto* g4 = new wxGridSizer(1, 1, 0, 0);
    m_installDriverButton->SetSizer(g4);
    m_installDriverLabel = FormLabel<wxStaticText>(m_installDriverButton, "Install proprietary driver...",
                                                   FormColour("rgb(8,85,164)"), 10, wxSize(-1, -1), 0, true);
    AddTo(g4, m_installDriverLabel, 0, wxEXPAND | wxALL, 5);

    m_unsupportedGpuPanel = Section(this, g1, 60, grid);
    m_unsupportedGpuText = Advice(
        m_unsupportedGpuPanel, grid,
        "Your graphics card does not support the selected mode. We recommend using a NVIDIA graphics card.", 34);
    m_unsupportedGpuLink = LearnMore(m_unsupportedGpuPanel, grid, false);

    // 70 instead of 60 gives room for the longer explanation, whose label is 44 high instead of
    // 34.
    m_otherAdapterPanel = Section(this, g1, 70, grid);
    m_otherAdapterText = Advice(m_otherAdapterPanel, grid,
                                "Computations will be done with another graphics adapter than the one the SLM is "
                                "connected to. Please make sure your primary screen is connected to the same adapter "
                                "as the SLM.",
                                44);
    m_otherAdapterLink = LearnMore(m_otherAdapterPanel, grid, false);

    m_bottomLine = FormPanel(this, wxSize(-1, 1), "rgb(121,121,121)");
    AddTo(g1, m_bottomLine, 0, wxEXPAND | wxALL, 0);
    m_fillPanel = FormPanel(this, wxSize(-1, -1));
    AddTo(g1, m_fillPanel, 0, wxALL, 5);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "GpuHelpBase", wxSize(500, 600));
}
