#pragma once
// The settings page of the device selection dialog: the auto-start choice
// and the switch that lets the user pick the rendering adapter. Closing the
// page hands both to the dialog.

#include "settings_base.h"
#include "sub_window.h"

class AutoStartSetting;
class DeviceSelectionForm;
class OnOffSwitch;

class Settings : public SettingsBase, public SubWindowPanel {
public:
    Settings(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Creates the page's two controls; once, by the dialog.
    void Setup(DeviceSelectionForm* form);

    bool CanClose() override { return true; }

    DeviceSelectionForm* m_form = nullptr;
    AutoStartSetting* m_autoStartSetting = nullptr;
    OnOffSwitch* m_overrideSwitch = nullptr;

    using SettingsBase::m_buttonClose;

private:
    void OnCloseClicked(wxMouseEvent& event);
};
