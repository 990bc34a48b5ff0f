/*
 * Keeps the switch's value in m_value and shows the matching pill. A press on either pill, or on
 * any child of a pill, flips the value. The same mouse event is then handed to the switch's own
 * handlers.
 */
#include "on_off_switch.h"

#include "bind_with_children.h"

OnOffSwitch::OnOffSwitch(wxWindow* parent, const wxString& label, wxWindowID id, const wxPoint& pos,
                         const wxSize& size, long style)
    : OnOffSwitchBase(parent, id, pos, size, style)
{
    m_label->SetLabelText(label);
    m_buttonOff->Show();
    m_buttonOn->Hide();
    Layout();
    // The parent is laid out too, since the switch's size can change with its label and pill.
    if (GetParent())
        GetParent()->Layout();
    for (PanelButton* pill : {m_buttonOn, m_buttonOff})
        BindWithChildren(pill, wxEVT_LEFT_DOWN, &OnOffSwitch::OnClick, this);
}

void OnOffSwitch::SetValue(bool value)
{
    // Setting the current value again does nothing, not even a layout.
    if (value == m_value)
        return;
    m_buttonOn->Show(value);
    m_buttonOff->Show(!value);
    // The switch's own sizer as well: the shown pill takes the hidden one's
    // place.
    Layout();
    if (GetParent())
        GetParent()->Layout();
    m_value = value;
}

void OnOffSwitch::OnClick(wxMouseEvent& event)
{
    SetValue(!m_value);
    GetEventHandler()->ProcessEvent(event);
}
