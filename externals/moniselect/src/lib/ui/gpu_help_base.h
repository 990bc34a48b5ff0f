#pragma once
// The generated graphics-card help: four sections between two grey lines
// (driver configuration, default driver, unsupported card, other adapter),
// each an explanation over a link or a button.

#include "panel_button.h"
#include "static_text_auto_wrap.h"

class wxGenericHyperlinkCtrl;

class GpuHelpBase : public wxPanel {
public:
    GpuHelpBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~GpuHelpBase() override = default;

protected:
    wxPanel* m_topLine;
    wxPanel* m_driverConfigPanel;
    StaticTextAutoWrap* m_driverConfigText;
    wxGenericHyperlinkCtrl* m_driverConfigLink;
    wxPanel* m_defaultDriverPanel;
    StaticTextAutoWrap* m_defaultDriverText;
    PanelButton* m_installDriverButton;
    wxStaticText* m_installDriverLabel;
    wxPanel* m_unsupportedGpuPanel;
    StaticTextAutoWrap* m_unsupportedGpuText;
    wxGenericHyperlinkCtrl* m_unsupportedGpuLink;
    wxPanel* m_otherAdapterPanel;
    StaticTextAutoWrap* m_otherAdapterText;
    wxGenericHyperlinkCtrl* m_otherAdapterLink;
    wxPanel* m_bottomLine;
    wxPanel* m_fillPanel;
};
