/*
 * The settings page adds its auto-start control and the override switch to the base's content
 * sizer in Setup. The Close button is bound through BindWithChildren, and a left click on it
 * reports the page's closing to the owning dialog through m_form.
 */
#include "settings.h"

#include "auto_start_setting.h"
#include "bind_with_children.h"
#include "device_selection_form.h"
#include "form_kit.h"
#include "on_off_switch.h"

Settings::Settings(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : SettingsBase(parent, id, pos, size, style)
{
    BindWithChildren(m_buttonClose, wxEVT_LEFT_DOWN, &Settings::OnCloseClicked, this);
}

void Settings::Setup(DeviceSelectionForm* form)
{
    m_form = form;
    wxSizer* sizer = m_contentPanel->GetSizer();
    m_autoStartSetting = new AutoStartSetting(m_contentPanel);
    AddTo(sizer, m_autoStartSetting, 0, wxEXPAND | wxALL, 4);
    m_overrideSwitch = new OnOffSwitch(m_contentPanel, FormText("Override Default Rendering GPU"));
    AddTo(sizer, m_overrideSwitch, 0, wxEXPAND | wxALL, 4);
}

void Settings::OnCloseClicked(wxMouseEvent&)
{
    m_form->OnSettingsClosed();
}
