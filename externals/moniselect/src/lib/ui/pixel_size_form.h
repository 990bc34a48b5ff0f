#pragma once
// Asks for the pixel pitch of a monitor that is no device of the maker. The
// user types micrometres; an accepted value ends the dialog with wxID_OK and
// is in m_pixelSize in metres. A refused one leaves the dialog open and
// says below the field which value is wanted. Cancel ends it with
// wxID_CANCEL.

#include "pixel_size_form_base.h"

#include <optional>

class PixelSizeForm : public PixelSizeFormBase {
public:
    explicit PixelSizeForm(wxWindow* parent);

    double m_pixelSize = 0;
    // What is wanted, after a refused value; hidden until then.
    StaticTextFixed* m_messageLabel = nullptr;

private:
    void OnTitlePress(wxMouseEvent& event);
    void OnEnter(wxCommandEvent& event);
    void OnOkPress(wxMouseEvent& event);
    void OnCancelPress(wxMouseEvent& event);
    void OnShow(wxShowEvent& event);
    void Accept();

    wxDECLARE_EVENT_TABLE();
};

// The largest pitch taken, in micrometres (1 mm): a larger one is a typing
// slip, not a pixel.
constexpr double largestPixelSize = 1000;

// The pitch in metres that `micrometres` gives: the whole text a number with
// a decimal point or a decimal comma (whatever the locale), above 0 and at
// most largestPixelSize, whose metres are a float above 0; nullopt for
// anything else.
std::optional<double> PixelSizeFromText(const wxString& micrometres);
