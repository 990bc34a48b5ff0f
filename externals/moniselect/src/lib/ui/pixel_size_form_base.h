#pragma once
// The generated pixel size dialog: a blue title bar, the prompt, the value
// field with its unit, and a bar with OK at the left and Cancel at the right.

#include "dialog_ex.h"
#include "drag_window_panel.h"
#include "panel_button.h"
#include "static_text_fixed.h"

#include <wx/scrolwin.h>
#include <wx/textctrl.h>

class PixelSizeFormBase : public DialogEx {
public:
    PixelSizeFormBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                      long style);
    ~PixelSizeFormBase() override = default;

protected:
    DragWindowPanel* m_titleBar;
    wxStaticText* m_titleLabel;
    wxPanel* m_contentPanel;
    wxScrolledWindow* m_scrolledArea;
    StaticTextFixed* m_introText;
    wxPanel* m_valuePanel;
    wxTextCtrl* m_valueText;
    StaticTextFixed* m_unitLabel;
    wxPanel* m_buttonBar;
    PanelButton* m_buttonOk;
    StaticTextFixed* m_buttonOkLabel;
    PanelButton* m_buttonCancel;
    StaticTextFixed* m_buttonCancelLabel;
};
