#pragma once
// The dialog class of the device selection's frameless dialogs.

#include <wx/dialog.h>

class DialogEx : public wxDialog {
public:
    DialogEx(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
             long style);
    ~DialogEx() override;
};
