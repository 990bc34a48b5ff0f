#pragma once
// A static text that keeps its full label and shows it wrapped to its width:
// to the width it had when first labelled, and to the new width on every
// resize (that width is not kept).

#include "static_text_fixed.h"

#include <wx/textwrapper.h>

class StaticTextAutoWrap : public StaticTextFixed, public wxTextWrapper {
public:
    StaticTextAutoWrap(wxWindow* parent, wxWindowID id, const wxString& label,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                       const wxString& name = wxStaticTextNameStr);

    void SetLabel(const wxString& label) override;
    // Shows the label wrapped to `width` now.
    void WrapTo(int width);

    wxString m_label;
    wxString m_wrapped;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    // Showing the wrapped text may resize the control again.
    bool m_wrapping = false;

protected:
    void OnOutputLine(const wxString& line) override;
    void OnNewLine() override;

private:
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};
