#pragma once
// A sub-page of the device selection dialog in its frame, with the side
// frame for help panels; the side frame starts hidden. On a dialog too
// small for the frames and the margins around them, the margins give way.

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
    // Puts `page`, a child of the side frame's content panel, into the side
    // frame under the two titles and shows it there. The frame keeps the
    // width of its column: every text in it wraps to that width, and its
    // height follows its lines.
    void ShowHelp(const wxString& title, const wxString& name, wxWindow* page);

    bool Layout() override;

    // The help window shown in the side frame; null when none was shown.
    wxWindow* m_helpPage = nullptr;
    // The page in the content panel, asked before the dialog leaves it.
    SubWindowPanel* m_page = nullptr;

    // The dialog and the pages fill these.
    using SubWindowBase::m_buttonClose;
    using SubWindowBase::m_contentPanel;
    using SubWindowBase::m_mainFrame;
    using SubWindowBase::m_sideContentPanel;
    using SubWindowBase::m_sideFrame;
    using SubWindowBase::m_sideSubtitleLabel;
    using SubWindowBase::m_sideTitleLabel;
    using SubWindowBase::m_subtitleLabel;
    using SubWindowBase::m_titleLabel;

private:
    // The two corner margins (top left, bottom right) at the size they have
    // while there is room, as small as needed while there is not.
    void FitMargins();
    // Both side titles wrapped to `width`; 0 for their narrowest.
    void WrapSideTitles(const wxString& title, const wxString& name, int width);

    wxSize m_fullMargin;
    // The side titles' least height: one line.
    int m_sideTitleHeight = 0;
};
