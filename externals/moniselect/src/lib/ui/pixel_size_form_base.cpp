/*
 * Builds the pixel-size dialog inside the shared frame. BuildFramedDialog supplies the title bar,
 * the content panel and its scrolled area, and this constructor fills the scrolled area and adds
 * the button bar. The scrolled area gets a vertical box with the grey prompt and a value row
 * holding a borderless, centred text field and a unit label. The button bar is a 34-high strip
 * with OK at the left and Cancel at the right. PixelSizeForm later adds its hint label to the same
 * box through the scrolled area's sizer.
 */
#include "pixel_size_form_base.h"

#include "form_kit.h"
#include "framed_dialog.h"
#include "label_button.h"

PixelSizeFormBase::PixelSizeFormBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : DialogEx(parent, id, title, pos, size, style)
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    const wxColour white = FormColour("rgb(255,255,255)"), grey = FormColour("rgb(137,137,137)");

    // The button bar must be the next item added to contentGrid, so that it lands under the
    // scrolled area.
    const FramedDialogParts frame = BuildFramedDialog(this, "Device Pixel Size");
    m_titleBar = frame.titleBar;
    m_titleLabel = frame.titleLabel;
    m_contentPanel = frame.contentPanel;
    m_scrolledArea = frame.scrolledArea;
    auto* contentGrid = frame.contentGrid;
    auto* scrolledBox = new wxBoxSizer(wxVERTICAL);
    m_scrolledArea->SetSizer(scrolledBox);
    m_introText = FormLabel(m_scrolledArea, "Please specify the pixel size\nfor the selected device.", grey, 12,
                            wxSize(-1, -1), wxALIGN_CENTRE);
    AddTo(scrolledBox, m_introText, 0, wxEXPAND | wxTOP, 4);
    m_valuePanel = FormPanel(m_scrolledArea, wxSize(-1, -1));
    // Inset 80 on each side, so the value row is narrower than the dialog.
    AddTo(scrolledBox, m_valuePanel, 0, wxEXPAND | wxLEFT | wxRIGHT, 80);
    // Column 0, the field, takes the spare width; the unit label keeps its own.
    auto* valueGrid = FormFlexGrid(1, 2, 0, 0);
    valueGrid->AddGrowableCol(0);
    valueGrid->AddGrowableRow(0);
    m_valuePanel->SetSizer(valueGrid);
    // wxTE_PROCESS_ENTER makes Enter raise wxEVT_TEXT_ENTER, which PixelSizeForm binds to Accept.
    m_valueText = new wxTextCtrl(m_valuePanel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxBORDER_NONE | wxTE_PROCESS_ENTER | wxTE_CENTRE);
    m_valueText->SetBackgroundColour(FormColour("rgb(42,42,42)"));
    m_valueText->SetForegroundColour(white);
    m_valueText->SetFont(FormFont(12));
    AddTo(valueGrid, m_valueText, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);
    m_unitLabel = FormLabel(m_valuePanel, "um", grey, 12, wxSize(-1, -1), wxALIGN_CENTRE);
    AddTo(valueGrid, m_unitLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);

    m_buttonBar = FormPanel(m_contentPanel, wxSize(-1, 34), "rgb(42,42,42)");
    AddTo(contentGrid, m_buttonBar, 0, wxEXPAND | wxALL, 0);
    // Only two buttons go in: OK in the growable column 0, kept at its left, and Cancel in column
    // 1 at the right edge, with column 2 left empty.
    auto* buttonGrid = FormFlexGrid(1, 3, 0, 0);
    buttonGrid->AddGrowableCol(0);
    buttonGrid->AddGrowableRow(0);
    m_buttonBar->SetSizer(buttonGrid);
    m_buttonOk = MakeLabelButton(m_buttonBar, buttonGrid, wxSize(100, 24), "rgb(8,85,164)",
                                 wxALIGN_CENTER_VERTICAL | wxLEFT, 8, "OK", m_buttonOkLabel);
    m_buttonCancel = MakeLabelButton(m_buttonBar, buttonGrid, wxSize(100, 24), "rgb(242,108,78)",
                                     wxALIGN_CENTER_VERTICAL | wxRIGHT, 8, "Cancel", m_buttonCancelLabel);
    // This dialog's button labels are smaller than the kit's.
    m_buttonOkLabel->SetFont(FormFont(12));
    m_buttonCancelLabel->SetFont(FormFont(12));

    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    FinishDialog(this, "PixelSizeFormBase", wxSize(500, 300), true);
}
