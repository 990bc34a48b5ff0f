#pragma once
// The generated frame of a sub-page: margins around a grey-outlined dark box
// with a centred heading and subheading over the page's content panel, and
// beside it a side frame of the same kind with its own heading and a small
// close button, whose cell stays reserved while it is hidden.

#include "panel_button.h"
#include "static_text_fixed.h"

#include <wx/statbmp.h>
#include <wx/stattext.h>

class SubWindowBase : public wxPanel {
public:
    SubWindowBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
    ~SubWindowBase() override = default;

protected:
    wxPanel* m_mainFrame;
    wxPanel* m_mainInner;
    wxPanel* m_mainHeader;
    wxStaticText* m_titleLabel;
    wxStaticText* m_subtitleLabel;
    wxPanel* m_contentPanel;
    wxPanel* m_sideColumn;
    wxPanel* m_sideFrame;
    wxPanel* m_sideInner;
    wxPanel* m_sideHeader;
    wxStaticText* m_sideTitleLabel;
    StaticTextFixed* m_sideSubtitleLabel;
    PanelButton* m_buttonClose;
    wxStaticBitmap* m_closeIcon;
    wxPanel* m_sideContentPanel;
};
