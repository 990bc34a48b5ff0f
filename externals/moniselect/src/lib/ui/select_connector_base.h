#pragma once
// The generated connector advice page: a band each for DVI, HDMI and
// DisplayPort with the connector's name over its picture, an advice text
// beside them and a "Learn more..." link below, between grey lines.

#include "static_text_auto_wrap.h"

#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

class wxGenericHyperlinkCtrl;

class SelectConnectorBase : public wxPanel {
public:
    SelectConnectorBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~SelectConnectorBase() override = default;

protected:
    wxPanel* m_separator1;
    wxPanel* m_dviIconPanel;
    wxStaticText* m_dviLabel;
    wxStaticBitmap* m_dviBitmap;
    StaticTextAutoWrap* m_dviAdvice;
    wxGenericHyperlinkCtrl* m_dviLink;
    wxPanel* m_separator2;
    wxPanel* m_hdmiIconPanel;
    wxStaticText* m_hdmiLabel;
    wxStaticBitmap* m_hdmiBitmap;
    StaticTextAutoWrap* m_hdmiAdvice;
    wxGenericHyperlinkCtrl* m_hdmiLink;
    wxPanel* m_separator3;
    wxPanel* m_dpIconPanel;
    wxStaticText* m_dpLabel;
    wxStaticBitmap* m_dpBitmap;
    StaticTextAutoWrap* m_dpAdvice;
    wxGenericHyperlinkCtrl* m_dpLink;
    wxPanel* m_separator4;
    wxPanel* m_fillPanel;
};
