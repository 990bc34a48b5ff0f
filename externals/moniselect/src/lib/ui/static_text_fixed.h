#pragma once
// The static text of the device selection's forms: a wxStaticText in every
// respect, as a class of its own.

#include <wx/stattext.h>

class StaticTextFixed : public wxStaticText {
public:
    StaticTextFixed(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxStaticTextNameStr);

protected:
    wxSize DoGetBestSize() const override;
};
