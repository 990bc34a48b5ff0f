#pragma once
// Asks for the pixel pitch of a monitor that is no device of the maker. The
// user types micrometres; an accepted value ends the dialog with wxID_OK and
// is in m_pixelSize in metres. Cancel ends it with wxID_CANCEL.

#include "pixel_size_form_base.h"

#include <optional>

class PixelSizeForm : public PixelSizeFormBase {
public:
    explicit PixelSizeForm(wxWindow* parent);

    double m_pixelSize = 0;

private:
    void OnTitlePress(wxMouseEvent& event);
    void OnEnter(wxCommandEvent& event);
    void OnOkPress(wxMouseEvent& event);
    void OnCancelPress(wxMouseEvent& event);
    void OnShow(wxShowEvent& event);
    void Accept();

    wxDECLARE_EVENT_TABLE();
};

// The pitch in metres that `micrometres` gives: the whole text a number in
// the C locale's form, finite and above 0, whose metres are a float above 0;
// nullopt for anything else.
std::optional<double> PixelSizeFromText(const wxString& micrometres);
