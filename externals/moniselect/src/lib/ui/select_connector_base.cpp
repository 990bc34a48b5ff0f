#include "select_connector_base.h"

#include "form_kit.h"
#include "xml_resource_ex.h"

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

namespace {

wxPanel* Separator(wxWindow* page, wxSizer* pageSizer)
{
    auto* line = FormPanel(page, wxSize(-1, 1), "rgb(121,121,121)");
    AddTo(pageSizer, line, 0, wxEXPAND | wxALL, 0);
    return line;
}

struct ConnectorBand {
    wxPanel* iconPanel;
    wxStaticText* label;
    wxStaticBitmap* bitmap;
    StaticTextAutoWrap* advice;
    wxGenericHyperlinkCtrl* link;
};

// One connector's band: name over picture, the advice beside them (coloured
// when `adviceColour` is given), the link in the page's next row.
ConnectorBand Band(wxWindow* page, wxSizer* pageSizer, const char* name, const char* picture, int adviceHeight,
                   const char* adviceColour)
{
    ConnectorBand band;
    auto* row = FormFlexGrid(1, 2, 0, 0);
    row->AddGrowableCol(1);
    row->AddGrowableRow(0);
    AddTo(pageSizer, row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    band.iconPanel = FormPanel(page, wxSize(24, 24));
    AddTo(row, band.iconPanel, 0, wxALL, 2);
    auto* iconGrid = FormFlexGrid(2, 1, 0, 0);
    iconGrid->AddGrowableCol(0);
    iconGrid->AddGrowableRow(1);
    band.iconPanel->SetSizer(iconGrid);
    band.label = FormLabel<wxStaticText>(band.iconPanel, name, FormColour("rgb(255,255,255)"), 10, wxSize(-1, -1),
                                         wxALIGN_CENTRE);
    AddTo(iconGrid, band.label, 0, wxEXPAND | wxTOP, 4);
    band.bitmap = new wxStaticBitmap(band.iconPanel, wxID_ANY, g_xmlResourceEx().LoadBitmap(picture));
    AddTo(iconGrid, band.bitmap, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    band.advice = new StaticTextAutoWrap(page, wxID_ANY, wxString(), wxDefaultPosition,
                                         DialogUnits(page, -1, adviceHeight), 0, "staticText");
    if (adviceColour)
        band.advice->SetForegroundColour(FormColour(adviceColour));
    band.advice->SetFont(FormFont(10));
    AddTo(row, band.advice, 0, wxEXPAND | wxALL, 5);
    band.link = FormLink(page, "Learn more...", 9);
    AddTo(pageSizer, band.link, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 2);
    return band;
}

} // namespace

SelectConnectorBase::SelectConnectorBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    auto* page = FormFlexGrid(11, 1, 0, 0);
    page->AddGrowableCol(0);
    page->AddGrowableRow(10);
    SetSizer(page);

    m_separator1 = Separator(this, page);
    const ConnectorBand dvi = Band(this, page, "DVI", "conn_dvi", 27, "rgb(242,108,78)");
    m_dviIconPanel = dvi.iconPanel;
    m_dviLabel = dvi.label;
    m_dviBitmap = dvi.bitmap;
    m_dviAdvice = dvi.advice;
    m_dviLink = dvi.link;
    m_separator2 = Separator(this, page);
    const ConnectorBand hdmi = Band(this, page, "HDMI", "conn_hdmi", 27, nullptr);
    m_hdmiIconPanel = hdmi.iconPanel;
    m_hdmiLabel = hdmi.label;
    m_hdmiBitmap = hdmi.bitmap;
    m_hdmiAdvice = hdmi.advice;
    m_hdmiLink = hdmi.link;
    m_separator3 = Separator(this, page);
    const ConnectorBand dp = Band(this, page, "DP", "conn_dp", 43, nullptr);
    m_dpIconPanel = dp.iconPanel;
    m_dpLabel = dp.label;
    m_dpBitmap = dp.bitmap;
    m_dpAdvice = dp.advice;
    m_dpLink = dp.link;
    m_separator4 = Separator(this, page);
    m_fillPanel = FormPanel(this, wxSize(-1, -1), nullptr);
    AddTo(page, m_fillPanel, 0, wxALL, 5);

    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "SelectConnectorBase", wxSize(500, 300));
}
