#pragma once
// The generated system information dialog: a blue title bar, the report in
// a white monospaced box, and a dark bar with "Copy to Clipboard" above
// "OK".

#include "dialog_ex.h"
#include "drag_window_panel.h"
#include "panel_button.h"
#include "static_text_fixed.h"

#include <wx/scrolwin.h>
#include <wx/textctrl.h>

class SystemInfoFormBase : public DialogEx {
public:
    SystemInfoFormBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style);
    ~SystemInfoFormBase() override = default;

protected:
    DragWindowPanel* m_titleBar;
    wxStaticText* m_titleLabel;
    wxPanel* m_contentPanel;
    wxScrolledWindow* m_scrolledArea;
    wxTextCtrl* m_reportText;
    wxPanel* m_buttonBar;
    PanelButton* m_buttonCopy;
    StaticTextFixed* m_buttonCopyLabel;
    PanelButton* m_buttonOk;
    StaticTextFixed* m_buttonOkLabel;
};
