/*
 * Builds the report dialog on the shared framed layout. A monospaced, read-only multi-line text
 * fills the scrolled area, and a 64-pixel button bar under it holds Copy above OK.
 */
#include "system_info_form_base.h"

#include "form_kit.h"
#include "framed_dialog.h"
#include "label_button.h"

SystemInfoFormBase::SystemInfoFormBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style)
    : DialogEx(parent, id, title, pos, size, style)
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));

    const FramedDialogParts frame = BuildFramedDialog(this, "System Information");
    m_titleBar = frame.titleBar;
    m_titleLabel = frame.titleLabel;
    m_contentPanel = frame.contentPanel;
    m_scrolledArea = frame.scrolledArea;
    // One cell, so the report text fills the whole scrolled area.
    auto* scrolledGrid = new wxGridSizer(1, 1, 0, 0);
    m_scrolledArea->SetSizer(scrolledGrid);
    // wxWANTS_CHARS gives every key, Tab included, to the text control.
    m_reportText = new wxTextCtrl(m_scrolledArea, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY | wxWANTS_CHARS | wxBORDER_NONE,
                                  wxDefaultValidator, "text");
    m_reportText->SetBackgroundColour(FormColour("rgb(255,255,255)"));
    // A fixed-width font keeps the report's columns aligned.
    m_reportText->SetFont(CourierFont());
    AddTo(scrolledGrid, m_reportText, 0, wxEXPAND | wxALL, 0);

    m_buttonBar = FormPanel(m_contentPanel, wxSize(-1, 64), "rgb(42,42,42)");
    AddTo(frame.contentGrid, m_buttonBar, 0, wxEXPAND | wxALL, 0);
    // Two rows 6 pixels apart; the borders put 6 pixels above Copy, below OK and on both sides of
    // each button.
    auto* buttonGrid = new wxGridSizer(2, 1, 6, 0);
    m_buttonBar->SetSizer(buttonGrid);
    m_buttonCopy = MakeLabelButton(m_buttonBar, buttonGrid, wxSize(100, 24), "rgb(8,85,164)",
                                   wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6, "Copy to Clipboard", m_buttonCopyLabel);
    m_buttonOk = MakeLabelButton(m_buttonBar, buttonGrid, wxSize(100, 24), "rgb(8,85,164)",
                                 wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6, "OK", m_buttonOkLabel);
    // This dialog's button labels are smaller than the kit's.
    m_buttonCopyLabel->SetFont(FormFont(12));
    m_buttonOkLabel->SetFont(FormFont(12));

    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    // 800 by 800 matches the size the form passes in.
    FinishDialog(this, "SystemInfoFormBase", wxSize(800, 800), true);
}
