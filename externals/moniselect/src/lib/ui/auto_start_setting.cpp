/*
 * Makes the six-button strip behave as a single choice. Select is the one place that stores
 * m_delay and recolours the buttons. The constructor starts at 3 seconds and routes presses to
 * Select, and SetDelay maps milliseconds onto a choice.
 */
#include "auto_start_setting.h"

#include "bind_with_children.h"
#include "form_kit.h"

AutoStartSetting::AutoStartSetting(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : AutoStartSettingBase(parent, id, pos, size, style)
{
    // m_delay is 3000 from here until a press or SetDelay changes it.
    Select(3);
    const std::array<PanelButton*, 6> choices = Choices();
    for (int index = 0; index < int(choices.size()); ++index)
        BindWithChildren(choices[index], wxEVT_LEFT_DOWN, [this, index](wxMouseEvent&) { Select(index); });
}

void AutoStartSetting::SetDelay(int milliseconds)
{
    // Examples: 2000 selects choice 2, while 2500, 0, 6000 or -1000 all select 0, off.
    const bool wholeSeconds = milliseconds % 1000 == 0 && milliseconds >= shortestAutoStartDelay &&
                              milliseconds <= longestAutoStartDelay;
    Select(wholeSeconds ? milliseconds / 1000 : 0);
}

std::array<PanelButton*, 6> AutoStartSetting::Choices() const
{
    return {m_offButton,         m_oneSecondButton,  m_twoSecondsButton,
            m_threeSecondsButton, m_fourSecondsButton, m_fiveSecondsButton};
}

void AutoStartSetting::Select(int index)
{
    m_delay = index * 1000;
    const std::array<PanelButton*, 6> choices = Choices();
    // Off is highlighted red and a delay blue; every other button goes back to grey.
    const wxColour chosen = FormColour(index == 0 ? "rgb(242,108,78)" : "rgb(8,85,164)");
    for (int i = 0; i < int(choices.size()); ++i)
        choices[i]->SetButtonColour(i == index ? chosen : FormColour("rgb(42,42,42)"), true);
    Refresh(true);
}
