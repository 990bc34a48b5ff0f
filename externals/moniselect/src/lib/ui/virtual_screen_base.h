#pragma once
// The generated NVIDIA Mosaic notice: a grey line, the explanation, a
// support link, a request to switch Mosaic off and a green button for the
// NVIDIA Control Panel; extra height goes below the button.

#include "panel_button.h"
#include "static_text_auto_wrap.h"

#include <wx/stattext.h>

class wxGenericHyperlinkCtrl;

class VirtualScreenBase : public wxPanel {
public:
    VirtualScreenBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~VirtualScreenBase() override = default;

protected:
    wxPanel* m_separator;
    StaticTextAutoWrap* m_mosaicText;
    wxGenericHyperlinkCtrl* m_supportLink;
    wxPanel* m_spacer;
    StaticTextAutoWrap* m_disableText;
    PanelButton* m_controlPanelButton;
    wxStaticText* m_controlPanelLabel;
};
