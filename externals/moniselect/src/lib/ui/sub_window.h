#pragma once
// A sub-page of the device selection dialog in its frame, with the side
// frame for help panels; the side frame starts hidden.

#include "sub_window_base.h"

// What the dialog asks of a page before it leaves the page.
class SubWindowPanel {
public:
    virtual ~SubWindowPanel() = default;
    virtual bool CanClose() = 0;
};

class SubWindow : public SubWindowBase {
public:
    SubWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    void HideHelp();

    // The help window shown in the side frame; null when none was shown.
    wxWindow* m_helpPage = nullptr;
    // The page in the content panel, asked before the dialog leaves it.
    SubWindowPanel* m_page = nullptr;

    // The dialog and the pages fill these.
    using SubWindowBase::m_buttonClose;
    using SubWindowBase::m_contentPanel;
    using SubWindowBase::m_sideContentPanel;
    using SubWindowBase::m_sideFrame;
    using SubWindowBase::m_sideSubtitleLabel;
    using SubWindowBase::m_sideTitleLabel;
    using SubWindowBase::m_subtitleLabel;
    using SubWindowBase::m_titleLabel;
};
