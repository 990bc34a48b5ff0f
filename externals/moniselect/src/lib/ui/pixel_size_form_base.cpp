#include "pixel_size_form_base.h"

#include "form_kit.h"
#include "label_button.h"

PixelSizeFormBase::PixelSizeFormBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : DialogEx(parent, id, title, pos, size, style)
{
    UseBitmapGroup(BitmapGroup::dialog);
    SetBackgroundColour(FormColour("rgb(33,33,33)"));
    const wxColour white = FormColour("rgb(255,255,255)"), grey = FormColour("rgb(137,137,137)");

    auto* dialogGrid = FormFlexGrid(0, 1, 0, 0);
    dialogGrid->AddGrowableCol(0);
    dialogGrid->AddGrowableRow(1);
    SetSizer(dialogGrid);
    m_titleBar = FormPanel<DragWindowPanel>(this, wxSize(-1, 40), "rgb(8,85,164)");
    AddTo(dialogGrid, m_titleBar, 0, wxEXPAND | wxALL, 0);
    auto* titleGrid = FormFlexGrid(1, 3, 0, 0);
    titleGrid->AddGrowableCol(0);
    titleGrid->AddGrowableRow(0);
    m_titleBar->SetSizer(titleGrid);
    m_titleLabel = FormLabel<wxStaticText>(m_titleBar, "Device Pixel Size", white, 20);
    AddTo(titleGrid, m_titleLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 0);

    m_contentPanel = FormPanel(this, wxSize(-1, -1));
    AddTo(dialogGrid, m_contentPanel, 0, wxEXPAND | wxALL, 0);
    auto* contentGrid = FormFlexGrid(2, 1, 0, 0);
    contentGrid->AddGrowableCol(0);
    contentGrid->AddGrowableRow(0);
    m_contentPanel->SetSizer(contentGrid);
    m_scrolledArea = FormPanel<wxScrolledWindow>(m_contentPanel, wxSize(-1, -1), "rgb(33,33,33)", wxVSCROLL);
    m_scrolledArea->SetScrollRate(5, 5);
    AddTo(contentGrid, m_scrolledArea, 0, wxEXPAND | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 0);
    auto* scrolledBox = new wxBoxSizer(wxVERTICAL);
    m_scrolledArea->SetSizer(scrolledBox);
    m_introText = FormLabel(m_scrolledArea, "Please specify the pixel size\nfor the selected device.", grey, 12,
                            wxSize(-1, -1), wxALIGN_CENTRE);
    AddTo(scrolledBox, m_introText, 0, wxEXPAND | wxTOP, 4);
    m_valuePanel = FormPanel(m_scrolledArea, wxSize(-1, -1));
    AddTo(scrolledBox, m_valuePanel, 0, wxEXPAND | wxLEFT | wxRIGHT, 80);
    auto* valueGrid = FormFlexGrid(1, 2, 0, 0);
    valueGrid->AddGrowableCol(0);
    valueGrid->AddGrowableRow(0);
    m_valuePanel->SetSizer(valueGrid);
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
