#pragma once
// The dialog class of the device selection's frameless dialogs.

#include <wx/dialog.h>

class DialogEx : public wxDialog {
public:
    DialogEx(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style);
    ~DialogEx() override;

    // A dialog opened from another window shows wholly on that window's
    // screen, made smaller where the screen is: centred on a large opener,
    // or where a larger screen left it, it would lie partly off a small
    // one, and a frameless dialog is moved only by its title bar.
    bool Show(bool show = true) override;
};
