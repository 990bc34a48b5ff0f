/*
 * Wires the pixel-size dialog. Enter in the field and a press on OK both go through Accept, which
 * parses the text with PixelSizeFromText and either ends the dialog with the metres or shows the
 * hint label. Cancel ends the dialog at once. The hint label is made here, hidden, under the
 * scrolled area's contents. Showing the dialog puts the focus in the field.
 */
#include "pixel_size_form.h"

#include "bind_with_children.h"
#include "form_kit.h"
#include "title_bar_press.h"

#include <wx/valtext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

wxBEGIN_EVENT_TABLE(PixelSizeForm, PixelSizeFormBase)
    EVT_SHOW(PixelSizeForm::OnShow)
wxEND_EVENT_TABLE()

PixelSizeForm::PixelSizeForm(wxWindow* parent)
    : PixelSizeFormBase(parent, wxID_ANY, FormText("Device Pixel Size"), wxDefaultPosition, wxSize(500, 300),
                        wxBORDER_NONE)
{
    SetSize(DipToPx(GetMinSize()));
    m_titleLabel->Bind(wxEVT_LEFT_DOWN, &PixelSizeForm::OnTitlePress, this);
    m_valueText->SetValidator(wxTextValidator(wxFILTER_NUMERIC));
    // Replaces the base's ASCII "um" with a UTF-8 unit text.
    m_unitLabel->SetLabel(wxString::FromUTF8("\xC2\xB5m"));
    m_valueText->Bind(wxEVT_TEXT_ENTER, &PixelSizeForm::OnEnter, this);
    BindWithChildren(m_buttonOk, wxEVT_LEFT_DOWN, &PixelSizeForm::OnOkPress, this);
    BindWithChildren(m_buttonCancel, wxEVT_LEFT_DOWN, &PixelSizeForm::OnCancelPress, this);
    m_messageLabel = FormLabel(m_scrolledArea, "", FormColour("rgb(242,108,78)"), 12, wxSize(-1, -1), wxALIGN_CENTRE);
    // %g prints the limit of 1000 as "1000".
    m_messageLabel->SetLabel(wxString::Format(
        FormText("Please enter the pixel size in \xC2\xB5m:\na number above 0 and at most %g."), largestPixelSize));
    AddTo(m_scrolledArea->GetSizer(), m_messageLabel, 0, wxEXPAND | wxTOP, 8);
    m_messageLabel->Hide();
}

void PixelSizeForm::OnTitlePress(wxMouseEvent& event)
{
    HandPressToTitleBar(event, m_titleBar);
}

void PixelSizeForm::OnEnter(wxCommandEvent&)
{
    Accept();
}

void PixelSizeForm::OnOkPress(wxMouseEvent&)
{
    Accept();
}

void PixelSizeForm::OnCancelPress(wxMouseEvent&)
{
    EndModal(wxID_CANCEL);
}

void PixelSizeForm::OnShow(wxShowEvent& event)
{
    if (event.IsShown())
        m_valueText->SetFocus();
    // Skipped so other show handlers still run.
    event.Skip();
}

void PixelSizeForm::Accept()
{
    const std::optional<double> pixelSize = PixelSizeFromText(m_valueText->GetValue());
    if (!pixelSize) {
        m_messageLabel->Show();
        // The scrolled area is laid out again so the newly shown label gets its space.
        m_scrolledArea->Layout();
        return;
    }
    m_pixelSize = *pixelSize;
    EndModal(wxID_OK);
}

std::optional<double> PixelSizeFromText(const wxString& micrometres)
{
    std::string text = micrometres.utf8_string();
    // The number form of from_chars, which never looks at the locale, plus
    // the sign that a typed number may carry and the decimal comma that
    // many users write.
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    // "3,5" becomes "3.5"; "1,234" is read as 1.234, not 1234.
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The stop check refuses trailing text, so "3.5 um" is rejected rather than read as 3.5.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value <= 0 ||
        value > largestPixelSize)
        return std::nullopt;
    // For example, "3.74" gives 3.74e-6 metres; "1e-40" passes the range check, but its 1e-46
    // metres round to float 0 and are refused below.
    const double metres = value * 1e-6;
    // The caller keeps it as a float, which must not round to 0.
    if (float(metres) <= 0)
        return std::nullopt;
    return metres;
}
