#pragma once
// The base of the device selection's frameless dialogs: it keeps a dialog
// opened from another window on that window's screen, and sends wx's destroy
// event while the dialog is still a top-level window.

#include <wx/dialog.h>

class DialogEx : public wxDialog {
public:
    DialogEx(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style);
    ~DialogEx() override;

    // A dialog opened from another window is shown wholly inside the work
    // area of that window's screen, made smaller where the screen is.
    // Otherwise a dialog centred on a large opener, or left where a larger
    // screen had it, could lie partly off a small screen, and a frameless
    // dialog can be dragged back only by its title bar.
    bool Show(bool show = true) override;
};
