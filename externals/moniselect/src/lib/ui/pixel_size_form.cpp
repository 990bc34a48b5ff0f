#include "pixel_size_form.h"

#include "bind_with_children.h"
#include "form_kit.h"
#include "title_bar_press.h"

#include <wx/valtext.h>

#include <charconv>
#include <cfloat>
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
    m_unitLabel->SetLabel(wxString::FromUTF8("\xC2\xB5m"));
    m_valueText->Bind(wxEVT_TEXT_ENTER, &PixelSizeForm::OnEnter, this);
    BindWithChildren(m_buttonOk, wxEVT_LEFT_DOWN, &PixelSizeForm::OnOkPress, this);
    BindWithChildren(m_buttonCancel, wxEVT_LEFT_DOWN, &PixelSizeForm::OnCancelPress, this);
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
    event.Skip();
}

void PixelSizeForm::Accept()
{
    const std::optional<double> pixelSize = PixelSizeFromText(m_valueText->GetValue());
    if (!pixelSize)
        return;
    m_pixelSize = *pixelSize;
    EndModal(wxID_OK);
}

std::optional<double> PixelSizeFromText(const wxString& micrometres)
{
    std::string text = micrometres.utf8_string();
    // The number form of from_chars, which never looks at the locale, plus
    // the sign that a typed number may carry.
    if (!text.empty() && text.front() == '+')
        text.erase(0, 1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    const double metres = value * 1e-6;
    // The caller keeps it as a float, which must neither overflow nor round to 0.
    if (metres > FLT_MAX || float(metres) <= 0)
        return std::nullopt;
    return metres;
}
