/*
 * Builds the connector page from a table of bands: AddBand creates each band's widgets and writes
 * them back through the band's pointers into the members, so one routine fills all three connector
 * groups. Each band adds three rows to the page grid: the icon and advice row, the link, and a
 * separator below.
 */
#include "select_connector_base.h"

#include "form_kit.h"
#include "xml_resource_ex.h"

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>

namespace {

// A 1-pixel-high grey panel stretched across the page's width.
wxPanel* Separator(wxWindow* page, wxSizer* pageSizer)
{
    auto* line = FormPanel(page, wxSize(-1, 1), "rgb(121,121,121)");
    AddTo(pageSizer, line, 0, wxEXPAND | wxALL, 0);
    return line;
}

// One connector's band: name over picture, the advice beside them (coloured
// when `adviceColour` is given), the link in the page's next row.
struct ConnectorBand {
    const char* name;
    const char* picture;
    // The advice's height in dialog units: 27 for DVI and HDMI, 43 for DP.
    int adviceHeight;
    const char* adviceColour;
    // Each of these names the member that receives the created widget.
    wxPanel** iconPanel;
    wxStaticText** label;
    wxStaticBitmap** bitmap;
    StaticTextAutoWrap** advice;
    wxGenericHyperlinkCtrl** link;
    wxPanel** separatorBelow;
};

void AddBand(wxWindow* page, wxSizer* pageSizer, const ConnectorBand& band)
{
    // Two columns: the 24 x 24 icon panel and the advice, whose column takes the spare width.
    auto* row = FormFlexGrid(1, 2, 0, 0);
    row->AddGrowableCol(1);
    row->AddGrowableRow(0);
    AddTo(pageSizer, row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    wxPanel* iconPanel = *band.iconPanel = FormPanel(page, wxSize(24, 24));
    AddTo(row, iconPanel, 0, wxALL, 2);
    // The name sits in the top row; the growable second row centres the picture below it.
    auto* iconGrid = FormFlexGrid(2, 1, 0, 0);
    iconGrid->AddGrowableCol(0);
    iconGrid->AddGrowableRow(1);
    iconPanel->SetSizer(iconGrid);
    *band.label = FormLabel<wxStaticText>(iconPanel, band.name, FormColour("rgb(255,255,255)"), 10, wxSize(-1, -1),
                                          wxALIGN_CENTRE);
    AddTo(iconGrid, *band.label, 0, wxEXPAND | wxTOP, 4);
    *band.bitmap = new wxStaticBitmap(iconPanel, wxID_ANY, g_xmlResourceEx().LoadBitmap(band.picture));
    AddTo(iconGrid, *band.bitmap, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    auto* advice = *band.advice = new StaticTextAutoWrap(page, wxID_ANY, wxString(), wxDefaultPosition,
                                                         DialogUnits(page, -1, band.adviceHeight), 0, "staticText");
    // Only DVI gets a starting colour here; SelectConnector's advice step sets every advice colour
    // when it runs.
    if (band.adviceColour)
        advice->SetForegroundColour(FormColour(band.adviceColour));
    advice->SetFont(FormFont(10));
    AddTo(row, advice, 0, wxEXPAND | wxALL, 5);
    *band.link = FormLink(page, "Learn more...", 9);
    AddTo(pageSizer, *band.link, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 2);
    *band.separatorBelow = Separator(page, pageSizer);
}

} // namespace

SelectConnectorBase::SelectConnectorBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style)
    : wxPanel(parent, id, pos, size, style, "panel")
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    // The 11 rows are the top separator, three bands of three rows each, and the fill panel; row
    // 10, the fill panel's, takes the extra height.
    auto* page = FormFlexGrid(11, 1, 0, 0);
    page->AddGrowableCol(0);
    page->AddGrowableRow(10);
    SetSizer(page);

    m_separator1 = Separator(this, page);
    const ConnectorBand bands[] = {
        {"DVI", "conn_dvi", 27, "rgb(242,108,78)", &m_dviIconPanel, &m_dviLabel, &m_dviBitmap, &m_dviAdvice,
         &m_dviLink, &m_separator2},
        {"HDMI", "conn_hdmi", 27, nullptr, &m_hdmiIconPanel, &m_hdmiLabel, &m_hdmiBitmap, &m_hdmiAdvice, &m_hdmiLink,
         &m_separator3},
        {"DP", "conn_dp", 43, nullptr, &m_dpIconPanel, &m_dpLabel, &m_dpBitmap, &m_dpAdvice, &m_dpLink,
         &m_separator4},
    };
    for (const ConnectorBand& band : bands)
        AddBand(this, page, band);
    m_fillPanel = FormPanel(this, wxSize(-1, -1), nullptr);
    AddTo(page, m_fillPanel, 0, wxALL, 5);

    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishPanel(this, "SelectConnectorBase", wxSize(500, 300));
}
