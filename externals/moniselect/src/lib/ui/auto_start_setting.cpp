#include "auto_start_setting.h"

#include "bind_with_children.h"
#include "form_kit.h"

AutoStartSetting::AutoStartSetting(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : AutoStartSettingBase(parent, id, pos, size, style)
{
    Select(3);
    BindWithChildren(m_offButton, wxEVT_LEFT_DOWN, &AutoStartSetting::OnChoiceOff, this);
    BindWithChildren(m_oneSecondButton, wxEVT_LEFT_DOWN, &AutoStartSetting::OnChoice1s, this);
    BindWithChildren(m_twoSecondsButton, wxEVT_LEFT_DOWN, &AutoStartSetting::OnChoice2s, this);
    BindWithChildren(m_threeSecondsButton, wxEVT_LEFT_DOWN, &AutoStartSetting::OnChoice3s, this);
    BindWithChildren(m_fourSecondsButton, wxEVT_LEFT_DOWN, &AutoStartSetting::OnChoice4s, this);
    BindWithChildren(m_fiveSecondsButton, wxEVT_LEFT_DOWN, &AutoStartSetting::OnChoice5s, this);
}

void AutoStartSetting::SetDelay(int milliseconds)
{
    const bool wholeSeconds = milliseconds % 1000 == 0 && milliseconds >= 1000 && milliseconds <= 5000;
    Select(wholeSeconds ? milliseconds / 1000 : 0);
}

void AutoStartSetting::OnChoiceOff(wxMouseEvent&)
{
    Select(0);
}

void AutoStartSetting::OnChoice1s(wxMouseEvent&)
{
    Select(1);
}

void AutoStartSetting::OnChoice2s(wxMouseEvent&)
{
    Select(2);
}

void AutoStartSetting::OnChoice3s(wxMouseEvent&)
{
    Select(3);
}

void AutoStartSetting::OnChoice4s(wxMouseEvent&)
{
    Select(4);
}

void AutoStartSetting::OnChoice5s(wxMouseEvent&)
{
    Select(5);
}

void AutoStartSetting::Select(int index)
{
    m_delay = index * 1000;
    PanelButton* const buttons[] = {m_offButton,         m_oneSecondButton,  m_twoSecondsButton,
                                    m_threeSecondsButton, m_fourSecondsButton, m_fiveSecondsButton};
    const wxColour chosen = FormColour(index == 0 ? "rgb(242,108,78)" : "rgb(8,85,164)");
    for (int i = 0; i < 6; ++i)
        buttons[i]->SetButtonColour(i == index ? chosen : FormColour("rgb(42,42,42)"), true);
    Refresh(true);
}
